/*
 * Fetches a release notice, one request at a time, and turns each way it can end into a result.
 * The writer's own check and the timed look share check(), which refuses at once or starts a
 * transfer; collect() gathers the body, and finish() clears the way for the next check before it
 * hands the outcome to the waiting callback. m_reply doubles as the busy mark. The clock, the
 * offline test and the presentation come from the settings, so they can be replaced without
 * touching this logic.
 */
#include "app/updates/Updater.h"

#include "app/startup/AppLogging.h"
#include "app/updates/ReleaseFeed.h"
#include "platform/UserDefaults.h"
#include "sessions/OfflineController.h"
#include "shell/Alerts.h"

#include <QDesktopServices>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>

#ifndef BW_UPDATE_FEED
#define BW_UPDATE_FEED ""
#endif
#ifndef BW_APP_VERSION
#define BW_APP_VERSION "0"
#endif

namespace bw {

namespace {

constexpr auto day = std::chrono::hours(24);

// Being up to date and failing both return inside the switch, so the code after it deals with a
// newer version only. Without shared alerts the outcome is dropped.
void presentWithAlerts(const Updater::Result& result)
{
    Alerts* alerts = Alerts::shared();
    if (!alerts)
        return;
    switch (result.kind) {
    case Updater::Result::Kind::upToDate:
        alerts->say(QStringLiteral("You are up to date."),
            QStringLiteral("Brellonwick %1 is the newest version.").arg(QStringLiteral(BW_APP_VERSION)), {});
        return;
    case Updater::Result::Kind::failed:
        alerts->say(QStringLiteral("Brellonwick could not check for updates."), result.failure, {});
        return;
    case Updater::Result::Kind::newer:
        break;
    }
    const QString message = QStringLiteral("Brellonwick %1 is available.").arg(result.version);
    const QString advice = QStringLiteral("Install it with your package manager.");
    // Only a secure page is offered for opening; anything else is named but not followed.
    if (result.releasePage.scheme() != QLatin1String("https")) {
        alerts->say(message, advice, {});
        return;
    }
    // The callback below captures this copy, so it does not depend on how long `result` lives.
    const QUrl page = result.releasePage;
    alerts->ask(message, advice + QStringLiteral(" Its release page tells what changed: ") + page.toString(),
        {QStringLiteral("Open Release Page"), QStringLiteral("Later")}, {}, [page](int button) {
            if (button == 0)
                QDesktopServices::openUrl(page);
        });
}

Updater::Result failure(const QString& text)
{
    return {Updater::Result::Kind::failed, {}, {}, text};
}

} // namespace

Updater::Settings Updater::installedSettings()
{
    Settings settings;
    settings.builtInFeed = QStringLiteral(BW_UPDATE_FEED);
    settings.currentVersion = QStringLiteral(BW_APP_VERSION);
    settings.defaults = &UserDefaults::standard();
    settings.isOffline = [] { return OfflineController::shared().isOffline(); };
    settings.now = [] { return QDateTime::currentDateTimeUtc(); };
    settings.present = presentWithAlerts;
    return settings;
}

Updater& Updater::shared()
{
    // Never deleted, so no destructor runs at exit, when objects it uses may be gone already.
    static Updater* updater = new Updater(installedSettings());
    return *updater;
}

Updater::Updater(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
    // A redirect is not followed but comes back with its own status, which outcome() reports as a
    // failure. Otherwise the address feed() approved would not be the only one asked.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (m_settings.lookInterval.count() > 0 && isConfigured()) {
        connect(&m_looks, &QTimer::timeout, this, [this] {
            // The timer starts with the short first wait and changes here to the regular one. With
            // the default settings the looks come 1, 61, 121 minutes after the start; most of them
            // end early in checkInBackground().
            m_looks.setInterval(m_settings.lookInterval);
            checkInBackground();
        });
        m_looks.start(m_settings.firstLook);
    }
}

bool Updater::checksAutomatically(const UserDefaults& defaults)
{
    return !defaults.hasKey(automaticChecksKey) || defaults.boolForKey(automaticChecksKey);
}

bool Updater::checksAutomatically() const
{
    return checksAutomatically(*m_settings.defaults);
}

void Updater::setChecksAutomatically(bool on)
{
    m_settings.defaults->setBool(on, automaticChecksKey);
}

bool Updater::isConfigured() const
{
    // A stored address wins over the built-in one even when it is blank, so storing only spaces
    // turns the checks off. feed() must choose in the same way.
    const std::optional<QString> stored = m_settings.defaults->stringForKey(feedKey);
    return !(stored ? stored->trimmed() : m_settings.builtInFeed.trimmed()).isEmpty();
}

std::optional<QUrl> Updater::feed(QString& problem) const
{
    const std::optional<QString> stored = m_settings.defaults->stringForKey(feedKey);
    const QUrl url(stored ? stored->trimmed() : m_settings.builtInFeed.trimmed(), QUrl::StrictMode);
    // A host name that is not an IP address gives a null QHostAddress, which is not loopback. So
    // besides "localhost" only a literal loopback address counts as local.
    const bool local = url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
    // Plain HTTP could hand the writer a forged announcement; it is allowed only to this machine,
    // where the tests serve their feeds.
    if (!url.isValid() || url.host().isEmpty()
        || !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && local))) {
        problem = QStringLiteral("The update feed's address is not a secure (https) address.");
        return std::nullopt;
    }
    return url;
}

std::optional<Updater::Error> Updater::mayCheck() const
{
    // With no offline test set, the computer counts as online.
    if (m_settings.isOffline && m_settings.isOffline())
        return Error{errorDomain, refusedWhileOffline, offlineText};
    return std::nullopt;
}

void Updater::checkForUpdates()
{
    check([this](const Result& result) { m_settings.present(result); });
}

void Updater::checkInBackground()
{
    // These tests come before anything is stored, so a look that ends here leaves the date of the
    // last check as it was.
    if (!isConfigured() || !checksAutomatically() || m_reply)
        return;
    const QDateTime now = m_settings.now();
    const std::optional<QDateTime> last = m_settings.defaults->dateForKey(lastCheckKey);
    // A last check in the future means the clock was set back: check rather than wait for it.
    if (last && *last <= now && last->msecsTo(now) < std::chrono::milliseconds(day).count())
        return;
    // Asked here as well as in check(), so that being offline does not use up the day: the date is
    // not yet stored, and the next look tries again.
    if (const auto refusal = mayCheck()) {
        qCInfo(logApp).noquote() << QStringLiteral("Automatic update check skipped: %1").arg(refusal->text);
        return;
    }
    // Stored before the transfer, so a failed check counts too and an unreachable feed is not
    // asked again at every look.
    m_settings.defaults->setDate(now, lastCheckKey);
    check([this](const Result& result) {
        if (result.kind == Result::Kind::failed) {
            qCWarning(logApp).noquote() << QStringLiteral("Automatic update check failed: %1").arg(result.failure);
            return;
        }
        if (result.kind != Result::Kind::newer
            || m_settings.defaults->stringForKey(announcedVersionKey) == result.version)
            return;
        // From now on this version is not announced unasked again, though a later one is. The
        // writer's own check ignores this key and shows its outcome regardless.
        m_settings.defaults->setString(result.version, announcedVersionKey);
        m_settings.present(result);
    });
}

// `done` is called before this returns when the check is refused or the address is bad, and later
// from finish() when a transfer was started. While another check runs it is dropped without a
// call.
void Updater::check(std::function<void(const Result&)> done)
{
    if (m_reply)
        return;
    if (const auto refusal = mayCheck()) {
        done(failure(refusal->text));
        return;
    }
    // Holds the text for a missing feed; feed() overwrites it when there is an address but not an
    // acceptable one.
    QString problem = QStringLiteral("No update feed is configured for this build.");
    const std::optional<QUrl> url = isConfigured() ? feed(problem) : std::nullopt;
    if (!url) {
        done(failure(problem));
        return;
    }
    QNetworkRequest request(*url);
    request.setTransferTimeout(int(m_settings.timeout.count()));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Brellonwick/") + m_settings.currentVersion);
    m_body.clear();
    m_oversized = false;
    m_done = std::move(done);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Updater::collect);
    connect(m_reply, &QNetworkReply::finished, this, &Updater::finish);
    // Sent after m_reply is set, so a listener that asks canCheck() gets the same answer.
    emit canCheckChanged(false);
}

void Updater::collect()
{
    // Reads at most one byte past the limit, which is enough to tell a full body from one too
    // long. With 60000 bytes held it asks for up to 5537, and 65537 in all is over the limit of
    // 65536.
    m_body += m_reply->read(responseLimit + 1 - m_body.size());
    if (m_body.size() > responseLimit) {
        // Must be set before abort(), which emits `finished` at once: finish() and outcome() then
        // run inside that call, and m_reply is null when it returns.
        m_oversized = true;
        m_reply->abort();
    }
}

void Updater::finish()
{
    // The outcome is read first, while the reply still exists. The reply is deleted later because
    // this runs inside its own signal.
    const Result result = outcome();
    m_reply->deleteLater();
    m_reply = nullptr;
    emit canCheckChanged(canCheck());
    // The callback is moved out before it is called, and m_reply is already null, so it may start
    // another check without its new callback being wiped.
    std::exchange(m_done, {})(result);
}

Updater::Result Updater::outcome()
{
    // Comes first because our own abort() also ends in OperationCanceledError, which would
    // otherwise be told as a timeout.
    if (m_oversized)
        return failure(QStringLiteral("The update feed sent more than an update notice."));
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_reply->error() == QNetworkReply::OperationCanceledError || m_reply->error() == QNetworkReply::TimeoutError)
        return failure(QStringLiteral("The update feed did not answer in time."));
    // Tested before the general error, since a 404 sets both and the status says more. Without an
    // HTTP answer there is no status, and the error text below is used.
    if (status.isValid() && status.toInt() != 200)
        return failure(QStringLiteral("The update feed answered with HTTP status %1.").arg(status.toInt()));
    if (m_reply->error() != QNetworkReply::NoError)
        return failure(QStringLiteral("The update feed could not be reached (%1).").arg(m_reply->errorString()));
    // Takes what is still unread in the reply. These bytes can also pass the limit, hence the
    // second test.
    collect();
    if (m_oversized)
        return failure(QStringLiteral("The update feed sent more than an update notice."));
    const std::optional<ReleaseFeed> feed = ReleaseFeed::parse(m_body);
    if (!feed)
        return failure(QStringLiteral("The update feed's answer is not an update notice."));
    // A feed that names the same version or an older one counts as up to date.
    if (!ReleaseFeed::isNewer(feed->version, m_settings.currentVersion))
        return {Result::Kind::upToDate, feed->version, feed->releasePage, {}};
    return {Result::Kind::newer, feed->version, feed->releasePage, {}};
}

} // namespace bw
