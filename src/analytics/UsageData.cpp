/*
 * Tallies editing activity per local day, keeps the tallies in the user defaults and posts
 * finished days and queued crashes to a configured endpoint. start() loads what was stored and
 * sets up a watchdog and a minute timer; from then on the note and count methods add to the
 * current day, and edits gather in a session that is tallied when it closes. Each tick closes an
 * idle session, saves, and sends if no transfer is running. What was sent is taken out only after
 * a successful reply, so a failure leaves it for a later tick. The recording flag gates tallying,
 * saving and sending.
 */
#include "analytics/UsageData.h"

#include "analytics/CrashCollector.h"
#include "analytics/ProcessFacts.h"
#include "analytics/UsageIdentity.h"
#include "analytics/UsageRange.h"
#include "platform/UserDefaults.h"
#include "settings/UsageKeys.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace bw {

namespace {

// The comparisons with these two gaps are strict: a pause of exactly five minutes still belongs to
// the session.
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
    // The zone is read once, so day boundaries stay in it even if the system's zone changes while
    // the process runs.
    environment.timeZone = QTimeZone::systemTimeZone();
    environment.facts = &ProcessFacts::live();
    environment.isApplicationActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    environment.crashReportsDirectory = UsageIdentity::crashReportsDirectory();
    environment.builtInEndpoint = QString::fromUtf8(BW_USAGE_ENDPOINT);
    return environment;
}

// The launch ID is made anew for each object and is not stored; the signals sent by one run share
// it.
UsageData::UsageData(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_launchID(upperCaseUuid())
{
}

UsageData::~UsageData()
{
    cancelTransfer();
}

UsageData& UsageData::shared()
{
    // Lives until the process ends, so no watchdog or timer outlives the application object.
    static UsageData* const instance = new UsageData(systemEnvironment());
    return *instance;
}

bool UsageData::isEnabled() const
{
    return isEnabled(*m_environment.defaults);
}

bool UsageData::isEnabled(const UserDefaults& defaults)
{
    // Sharing counts as on unless a real boolean false is stored: a missing value or one of
    // another type gives true.
    const QVariant value = defaults.objectForKey(UsageKeys::shareUsageData);
    return value.typeId() == QMetaType::Bool ? value.toBool() : true;
}

QString UsageData::dayKey(const QDateTime& date) const
{
    const QDate day = date.toTimeZone(m_environment.timeZone).date();
    // Zero padding makes text order equal date order, which load and sendFinishedDays rely on:
    // "03-07" sorts before "03-10", while "3-7" would sort after "3-10".
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

UsageDay& UsageData::today()
{
    // Every key notes its styling here: the day's key is kept until the moment leaves the day.
    const QDateTime moment = now();
    // The cached day covers its start up to but not including its end, and the first test also
    // catches a clock set back. The bounds come from the calendar rather than from adding 24
    // hours, because a day with a clock change is 23 or 25 hours long.
    if (!m_today || moment < m_today->start || moment >= m_today->end) {
        const QDate day = moment.toTimeZone(m_environment.timeZone).date();
        m_today = Today{dayKey(moment), day.startOfDay(m_environment.timeZone),
            day.addDays(1).startOfDay(m_environment.timeZone)};
    }
    return m_days[m_today->key];
}

// Also the way to apply a changed sharing setting: when sharing is off, it stops recording and
// erases the tallies. A second call while recording does nothing.
void UsageData::start()
{
    if (!isEnabled()) {
        forgetEverything();
        return;
    }
    if (m_isRecording)
        return;
    m_isRecording = true;

    // Loading comes before the first tally because it replaces the whole map and would wipe a
    // launch already counted.
    load();
    noteLaunchTime();
    // Collected before the send below, so that crashes queued here need not wait for the next
    // tick.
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
    sendFinishedDays();
}

// Closes a session even when no further edit arrives to reveal the pause, and retries whatever an
// earlier transfer failed to deliver.
void UsageData::minuteTick()
{
    closeStaleSession();
    notePeakMemory();
    save();
    sendFinishedDays();
}

void UsageData::setSettingsSources(UsageSettings::Sources sources)
{
    m_environment.settingsSources = std::move(sources);
}

// The open session is dropped without being tallied. The flag goes down first, so nothing can save
// the days again; the install ID stays stored.
void UsageData::forgetEverything()
{
    m_isRecording = false;
    cancelTransfer();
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
    // Decoding goes into a separate map, so one unreadable day rejects the whole store and leaves
    // m_days as it was.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto day = it.value().isObject() ? UsageDay::fromJson(it.value().toObject()) : std::nullopt;
        if (!day)
            return;
        decoded.insert(it.key(), *day);
    }
    // Keys are compared as text: on the 20th the cut-off is the 6th, and the 6th itself is still
    // kept.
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
    // Every call raises the edit count, but only those at or above the threshold get a bucket; the
    // number of fast ones is the difference.
    if (milliseconds >= UsageRange::slowRestyleMilliseconds)
        ++day.slowEdits[UsageRange::restyleMilliseconds(milliseconds)];
    day.largestDocument = std::max(day.largestDocument, documentLength);
}

// Takes the word counter along with the edit so the session can count again later. wordsBefore is
// the baseline; without it the count after this first edit serves, and the words of that edit are
// not credited.
void UsageData::noteEdit(QObject* in, std::function<qint64()> words, std::optional<qint64> wordsBefore)
{
    if (!m_isRecording)
        return;
    // Must precede the session check, so that an edit after a long pause starts a new session
    // instead of stretching the old one.
    closeStaleSession();
    const QDateTime moment = now();
    if (!m_session)
        m_session = Session{moment, moment, {}};
    m_session->last = moment;

    for (SessionDocument& document : m_session->documents) {
        if (document.source == in) {
            // Limits recounting during steady typing. The sample is what closeSession falls back
            // on once the document is gone.
            if (document.counted.msecsTo(moment) > wordSampleMilliseconds) {
                document.latest = document.words();
                document.counted = moment;
            }
            return;
        }
    }
    const qint64 count = words();
    m_session->documents.push_back(SessionDocument{in, std::move(words), wordsBefore.value_or(count), count, moment});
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
    // Moved out and cleared first, so the session is already over when the word counters run.
    const Session session = std::move(*m_session);
    m_session.reset();

    qint64 wordsAdded = 0;
    for (const SessionDocument& document : session.documents) {
        const qint64 end = document.source ? document.words() : document.latest;
        // Each document is clamped by itself: one going from 100 to 130 words adds 30, and another
        // shrinking from 80 to 50 adds 0 rather than cancelling it.
        wordsAdded += std::max<qint64>(0, end - document.start);
    }
    // Length runs to the last edit, not to the closing: edits at 10:00 and 10:12 give 12 minutes,
    // though the session closes after 10:17.
    const double minutes = double(session.start.msecsTo(session.last)) / 1000 / 60;
    // A session across midnight belongs to the day it began, which may already have been sent; the
    // tally then goes out with a later request.
    UsageDay& day = m_days[dayKey(session.start)];
    ++day.sessions[UsageRange::sessionMinutes(minutes)];
    day.wordsAdded += wordsAdded;
}

void UsageData::noteLaunchTime()
{
    const auto seconds = m_environment.facts->secondsSinceStart();
    // Values outside the range are dropped rather than put in an outer bucket.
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
    // The shift divides by 1048576 and rounds down, so 157286400 bytes give 150. The peak covers
    // the process's lifetime, so a run past midnight carries it into the new day.
    day.peakMemoryMB = std::max(day.peakMemoryMB, *bytes >> 20);
}

// Runs once per late answer, not once per stall: with pings a second apart, a three-second stall
// can yield delays near 3, 2 and 1 seconds, each counted. Whether the application is active is
// asked when the answer arrives.
void UsageData::noteHang(double seconds)
{
    if (!m_isRecording || seconds <= shortestHangSeconds || seconds >= longestHangSeconds
        || !m_environment.isApplicationActive())
        return;
    ++today().hangs[UsageRange::hangSeconds(seconds)];
}

std::optional<QUrl> UsageData::endpoint() const
{
    // A stored string that is not blank wins over the built-in address; a stored one that fails
    // the checks below yields nothing and does not fall back.
    const QVariant stored = m_environment.defaults->objectForKey(UsageKeys::endpoint);
    const QString address = stored.typeId() == QMetaType::QString && !stored.toString().trimmed().isEmpty()
        ? stored.toString().trimmed()
        : m_environment.builtInEndpoint;
    QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Signals cross the network only encrypted; a service on this machine may listen in the clear.
    const bool local = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    if (url.scheme() != QLatin1String("https") && !(url.scheme() == QLatin1String("http") && local))
        return std::nullopt;
    // Only scheme, host and port survive from the configured address.
    url.setUserInfo(QString());
    url.setPath(endpointPath);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QString UsageData::appID() const
{
    const QVariant stored = m_environment.defaults->objectForKey(UsageKeys::appID);
    // A stored empty string is returned as it is, and sendFinishedDays then sends nothing.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString(defaultAppID);
}

bool UsageData::isTestMode() const
{
    const QVariant stored = m_environment.defaults->objectForKey(UsageKeys::testMode);
    return stored.typeId() == QMetaType::Bool && stored.toBool();
}

// Creates and stores the install ID on first use, so later launches give the same value. Signals
// carry its SHA-256 in hex, not the ID itself.
QString UsageData::clientUser()
{
    const QVariant stored = m_environment.defaults->objectForKey(UsageKeys::installID);
    QString installID = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    if (installID.isEmpty()) {
        installID = upperCaseUuid();
        m_environment.defaults->setString(installID, UsageKeys::installID);
    }
    return QString::fromLatin1(QCryptographicHash::hash(installID.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QMap<QString, QString> UsageData::commonPayload() const
{
    // Facts that cannot be read become "?", so the payload has the same keys on every machine.
    const QString unknown = QStringLiteral("?");
    return {
        {QStringLiteral("appVersion"), UsageIdentity::appVersion()},
        {QStringLiteral("buildNumber"), UsageIdentity::buildNumber()},
        {QStringLiteral("majorMinorSystemVersion"), m_environment.facts->systemVersion().value_or(unknown)},
        {QStringLiteral("modelName"), m_environment.facts->modelName().value_or(unknown)},
        {QStringLiteral("platform"), QStringLiteral("Linux")},
    };
}

// Turns a day key back into a moment. Pieces that are not numbers are skipped, so a damaged key
// ends up with too few parts and gives nothing. Noon exists even on days when a clock change skips
// midnight.
std::optional<QDateTime> UsageData::noon(const QString& day) const
{
    QList<int> parts;
    for (const QString& piece : day.split(QLatin1Char('-'))) {
        bool isNumber = false;
        const int value = piece.toInt(&isNumber);
        if (isNumber)
            parts.append(value);
    }
    if (parts.size() != 3)
        return std::nullopt;
    const QDate date(parts[0], parts[1], parts[2]);
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(12, 0), m_environment.timeZone);
}

UsageSignal UsageData::dailySignal(const QString& day, const UsageDay& tally)
{
    QMap<QString, QString> payload = commonPayload();
    // Each insert replaces equal keys from the one before. The settings are read at sending time,
    // so they may differ from those in use on the tallied day.
    payload.insert(UsageSignal::dailyPayload(day, tally));
    payload.insert(UsageSettings::snapshot(*m_environment.defaults, m_environment.settingsSources));
    return UsageSignal{
        noon(day).value_or(now()), appID(), clientUser(), m_launchID, QStringLiteral("Daily"), payload, isTestMode()};
}

void UsageData::sendFinishedDays()
{
    // One transfer at a time: a second one would carry the same days again, since they stay in
    // m_days until the reply.
    if (!m_isRecording || m_transfer)
        return;
    const QString today = dayKey(now());
    Transfer transfer;
    // The map is sorted by key, so the loop can stop at the first day that is not over. The copies
    // record exactly what is sent, for removeSent to subtract.
    for (auto it = m_days.begin(); it != m_days.end() && it.key() < today; ++it)
        transfer.days.insert(it.key(), it.value());
    transfer.crashes = CrashCollector::pending(*m_environment.defaults);
    if (transfer.days.isEmpty() && transfer.crashes.isEmpty())
        return;
    const auto url = endpoint();
    const QString application = appID();
    // Without a usable address or application ID the days and crashes simply stay stored.
    if (!url || application.isEmpty())
        return;

    QList<UsageSignal> signalList;
    for (auto it = transfer.days.begin(); it != transfer.days.end(); ++it)
        signalList.append(dailySignal(it.key(), it.value()));
    for (const auto& crash : transfer.crashes) {
        QMap<QString, QString> payload = commonPayload();
        payload.insert(crash);
        // The signal is stamped with the time of sending.
        signalList.append(
            UsageSignal{now(), application, clientUser(), m_launchID, QStringLiteral("Crash"), payload, isTestMode()});
    }

    QNetworkRequest request(*url);
    request.setTransferTimeout(int(m_environment.transferTimeout.count()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which leaves the
    // decision to followIfEncrypted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    transfer.reply = m_network.post(request, UsageSignal::encode(signalList));
    QNetworkReply* reply = transfer.reply;
    m_transfer = std::move(transfer);
    connect(
        reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) { followIfEncrypted(reply, target); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishTransfer(reply); });
}

// Aborting ends the reply with an error, so finishTransfer keeps the tallies for another try.
void UsageData::followIfEncrypted(QNetworkReply* reply, const QUrl& target)
{
    // A redirect re-posts the signals; only an encrypted address may receive them, even from a local
    // service that was itself allowed to listen in the clear.
    if (target.scheme() == QLatin1String("https"))
        emit reply->redirectAllowed();
    else
        reply->abort();
}

void UsageData::finishTransfer(QNetworkReply* reply)
{
    reply->deleteLater();
    if (!m_transfer || m_transfer->reply != reply)
        return;
    // Cleared before the outcome is looked at, so a failed transfer does not block the next one.
    const Transfer transfer = std::move(*m_transfer);
    m_transfer.reset();
    if (!m_isRecording)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only a status from 200 to 299 without a network error counts as delivered.
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        return;
    removeSent(transfer);
    save();
}

void UsageData::removeSent(const Transfer& transfer)
{
    // Only what this request carried goes: a session closed into a sent day, or a crash
    // queued, while the request was on its way stays for the next one.
    for (auto it = transfer.days.begin(); it != transfer.days.end(); ++it) {
        const auto current = m_days.find(it.key());
        if (current == m_days.end())
            continue;
        const UsageDay rest = current->without(it.value());
        if (rest.isEmpty())
            m_days.erase(current);
        else
            *current = rest;
    }
    QList<QMap<QString, QString>> queue = CrashCollector::pending(*m_environment.defaults);
    // Removes one entry per crash sent: of two identical reports, one queued later stays.
    for (const auto& sent : transfer.crashes)
        queue.removeOne(sent);
    CrashCollector::storePending(*m_environment.defaults, queue);
}

void UsageData::cancelTransfer()
{
    if (!m_transfer)
        return;
    QNetworkReply* reply = m_transfer->reply;
    // Clearing the transfer and disconnecting come before abort, because abort emits finished,
    // which would otherwise lead back into finishTransfer.
    m_transfer.reset();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

} // namespace bw
