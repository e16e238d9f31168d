#include "analytics/UsageData.h"

#include "analytics/CrashCollector.h"
#include "analytics/ProcessFacts.h"
#include "analytics/UsageIdentity.h"
#include "analytics/UsageKeys.h"
#include "analytics/UsageRange.h"
#include "platform/UserDefaults.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace bw {

namespace {

constexpr qint64 sessionGapMilliseconds = 300 * 1000;
constexpr qint64 wordSampleMilliseconds = 5 * 1000;
constexpr qint64 keptDaysSeconds = 14 * 24 * 3600;
constexpr double longestLaunchSeconds = 600;
constexpr double shortestHangSeconds = 0.25;
constexpr double longestHangSeconds = 60;

QString upperCaseUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

UsageData::Environment UsageData::systemEnvironment()
{
    Environment environment;
    environment.defaults = &UserDefaults::standard();
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.timeZone = QTimeZone::systemTimeZone();
    environment.facts = &ProcessFacts::live();
    environment.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    environment.crashReportsDirectory = UsageIdentity::crashReportsDirectory();
    return environment;
}

UsageData::UsageData(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_launchID(upperCaseUuid())
{
}

UsageData::~UsageData() = default;

UsageData& UsageData::shared()
{
    // Lives until the process ends, so no watchdog or timer outlives the application object.
    static UsageData* const instance = new UsageData(systemEnvironment());
    return *instance;
}

bool UsageData::isEnabled() const
{
    const QVariant value = m_environment.defaults->objectForKey(UsageKeys::shareUsageData);
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

QString UsageData::dayKey(const QDateTime& date) const
{
    const QDate day = date.toTimeZone(m_environment.timeZone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

UsageDay& UsageData::today()
{
    return m_days[dayKey(now())];
}

void UsageData::start()
{
    if (!isEnabled()) {
        forgetEverything();
        return;
    }
    if (m_isRecording)
        return;
    m_isRecording = true;

    load();
    noteLaunchTime();
    CrashCollector::collect(*m_environment.defaults, m_environment.crashReportsDirectory, now());
    m_watchdog
        = std::make_unique<HangWatchdog>(m_environment.watchdogTiming, [this](double seconds) { noteHang(seconds); });
    m_tick = std::make_unique<QTimer>();
    m_tick->setInterval(std::chrono::seconds(60));
    connect(m_tick.get(), &QTimer::timeout, this, &UsageData::minuteTick);
    m_tick->start();

    closeStaleSession();
    notePeakMemory();
    save();
}

void UsageData::minuteTick()
{
    closeStaleSession();
    notePeakMemory();
    save();
}

void UsageData::forgetEverything()
{
    m_isRecording = false;
    m_tick.reset();
    m_watchdog.reset();
    m_session.reset();
    m_days.clear();
    m_environment.defaults->removeObjectForKey(UsageKeys::days);
    m_environment.defaults->removeObjectForKey(UsageKeys::pendingCrashes);
}

void UsageData::load()
{
    const auto data = m_environment.defaults->dataForKey(UsageKeys::days);
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return;
    QMap<QString, UsageDay> decoded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto day = it.value().isObject() ? UsageDay::fromJson(it.value().toObject()) : std::nullopt;
        if (!day)
            return;
        decoded.insert(it.key(), *day);
    }
    const QString cutOff = dayKey(now().addSecs(-keptDaysSeconds));
    m_days.clear();
    for (auto it = decoded.begin(); it != decoded.end(); ++it) {
        if (it.key() >= cutOff)
            m_days.insert(it.key(), it.value());
    }
}

void UsageData::save()
{
    if (!m_isRecording)
        return;
    QJsonObject object;
    for (auto it = m_days.begin(); it != m_days.end(); ++it)
        object.insert(it.key(), it.value().toJson());
    m_environment.defaults->setData(QJsonDocument(object).toJson(QJsonDocument::Compact), UsageKeys::days);
}

void UsageData::count(UsageFeature feature)
{
    if (!m_isRecording)
        return;
    ++today().features[rawValue(feature)];
}

void UsageData::noteStyling(double seconds, qint64 documentLength)
{
    if (!m_isRecording)
        return;
    UsageDay& day = today();
    ++day.edits;
    const double milliseconds = seconds * 1000;
    if (milliseconds >= UsageRange::slowRestyleMilliseconds)
        ++day.slowEdits[UsageRange::restyleMilliseconds(milliseconds)];
    day.largestDocument = std::max(day.largestDocument, documentLength);
}

void UsageData::noteEdit(QObject* in, std::function<qint64()> words)
{
    if (!m_isRecording)
        return;
    closeStaleSession();
    const QDateTime moment = now();
    if (!m_session)
        m_session = Session{moment, moment, {}};
    m_session->last = moment;

    for (SessionDocument& document : m_session->documents) {
        if (document.source == in) {
            if (document.counted.msecsTo(moment) > wordSampleMilliseconds) {
                document.latest = document.words();
                document.counted = moment;
            }
            return;
        }
    }
    const qint64 count = words();
    m_session->documents.push_back(SessionDocument{in, std::move(words), count, count, moment});
}

void UsageData::closeStaleSession()
{
    if (m_session && m_session->last.msecsTo(now()) > sessionGapMilliseconds)
        closeSession();
}

void UsageData::closeSession()
{
    if (!m_session)
        return;
    const Session session = std::move(*m_session);
    m_session.reset();

    qint64 wordsAdded = 0;
    for (const SessionDocument& document : session.documents) {
        const qint64 end = document.source ? document.words() : document.latest;
        wordsAdded += std::max<qint64>(0, end - document.start);
    }
    const double minutes = double(session.start.msecsTo(session.last)) / 1000 / 60;
    UsageDay& day = m_days[dayKey(session.start)];
    ++day.sessions[UsageRange::sessionMinutes(minutes)];
    day.wordsAdded += wordsAdded;
}

void UsageData::noteLaunchTime()
{
    const auto seconds = m_environment.facts->secondsSinceStart();
    if (!seconds || *seconds < 0 || *seconds >= longestLaunchSeconds)
        return;
    ++today().launches[UsageRange::launchSeconds(*seconds)];
}

void UsageData::notePeakMemory()
{
    const auto bytes = m_environment.facts->peakMemoryBytes();
    if (!bytes || *bytes < 0)
        return;
    UsageDay& day = today();
    day.peakMemoryMB = std::max(day.peakMemoryMB, *bytes >> 20);
}

void UsageData::noteHang(double seconds)
{
    if (!m_isRecording || seconds <= shortestHangSeconds || seconds >= longestHangSeconds
        || !m_environment.isApplicationActive())
        return;
    ++today().hangs[UsageRange::hangSeconds(seconds)];
}

} // namespace bw
