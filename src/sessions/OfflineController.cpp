/*
 * Keeps the application's view of whether the network is cut, and sets up or removes the helper
 * that cuts it. Commands go through one HelperConnection; an answer, or the report asked for when
 * a command is left in doubt, ends in note(), which alone changes the offline state, emits its
 * signal and runs the poll timer. Registration work goes through HelperRegistration and is judged
 * by the status read from it. Everything is asynchronous, and results arrive through callbacks.
 */
#include "sessions/OfflineController.h"

#include "analytics/UsageData.h"
#include "offline-helper/protocol/OfflineUsers.h"
#include "platform/Logging.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperConnection.h"
#include "sessions/HelperRegistration.h"

#include <QFileInfo>
#include <algorithm>
#include <unistd.h>

namespace bw {

namespace {

// No outcome means the helper gave no answer, which callers treat differently from an outcome
// whose `ok` is false, an answer that the command failed.
std::optional<OfflineController::Outcome> outcomeFrom(const std::optional<OfflineReply>& reply)
{
    return reply ? std::optional(reply->command) : std::nullopt;
}

QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // A path that does not exist resolves to an empty string. Keeping the path as given stops two
    // different missing files from comparing equal.
    return resolved.isEmpty() ? path : resolved;
}

} // namespace

OfflineController::Settings OfflineController::installedSettings()
{
    Settings settings;
    settings.socketPath = QString::fromLatin1(OfflineServiceProtocol::socketPath);
    settings.servedExecutable = QStringLiteral(BW_APPLICATION_PATH);
    // The link /proc/self/exe leads to the binary this process was started from, whatever name or
    // symbolic link was used to start it.
    settings.runningExecutable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    settings.usersFile = OfflineUsers::defaultPath();
    settings.user = ::getuid();
    settings.defaults = &UserDefaults::standard();
    settings.registration = &HelperRegistration::shared();
    settings.countUsage = [](UsageFeature feature) { UsageData::shared().count(feature); };
    return settings;
}

OfflineController& OfflineController::shared()
{
    // Never deleted, so no destructor of it runs at exit.
    static OfflineController* const instance = new OfflineController(installedSettings());
    return *instance;
}

OfflineController::OfflineController(Settings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
    , m_connection(new HelperConnection(m_settings.socketPath, this))
{
    // One shot at a time: the next poll is timed only once the answer to the last has reached
    // note(), so slow answers cannot pile up polls.
    m_watch.setSingleShot(true);
    connect(&m_watch, &QTimer::timeout, this, &OfflineController::poll);
}

OfflineController::~OfflineController() = default;

bool OfflineController::servesThisCopy() const
{
    // Both sides are resolved, so starting the installed copy through a symbolic link still counts
    // as that copy.
    return canonical(m_settings.runningExecutable) == canonical(m_settings.servedExecutable);
}

bool OfflineController::servesThisUser() const
{
    // The helper's own user counts as served without being listed. Others are looked up in a file
    // read afresh at each call, so a change made by setting up is seen at once.
    if (m_settings.user == m_settings.helperUser)
        return true;
    const std::vector<uid_t> users = OfflineUsers::read(m_settings.usersFile, m_settings.helperUser);
    return std::find(users.begin(), users.end(), m_settings.user) != users.end();
}

QString OfflineController::anotherCopyText(const QString& servedExecutable)
{
    return QStringLiteral("The helper only answers the installed Brellonwick (%1).").arg(servedExecutable);
}

void OfflineController::countUsage(UsageFeature feature) const
{
    // The counter is optional; without one, nothing is counted.
    if (m_settings.countUsage)
        m_settings.countUsage(feature);
}

void OfflineController::goOffline(qint64 seconds, std::function<void(const CommandResult&)> done)
{
    m_connection->call(OfflineMethod::goOffline, seconds, m_settings.commandTimeout,
        [this, done](std::optional<OfflineReply> reply) {
            const std::optional<Outcome> outcome = outcomeFrom(reply);
            if (!outcome) {
                // Cutting can outlast the time-out: ask what the helper has done meanwhile.
                followUp(outcome, done);
                return;
            }
            // Any answer settles the state, so no report is asked for and the result's second part
            // stays empty.
            note(outcome->ok);
            done({outcome, std::nullopt});
        });
}

void OfflineController::goOnline(std::function<void(const CommandResult&)> done)
{
    m_connection->call(OfflineMethod::goOnline, 0, m_settings.commandTimeout,
        [this, done](std::optional<OfflineReply> reply) {
            const std::optional<Outcome> outcome = outcomeFrom(reply);
            // Silence and a failed restore are handled alike: the state is taken from a report,
            // not assumed from the command.
            if (!outcome || !outcome->ok) {
                // A failed restore leaves the cut in force.
                followUp(outcome, done);
                return;
            }
            note(false);
            done({outcome, std::nullopt});
        });
}

void OfflineController::followUp(std::optional<Outcome> outcome, std::function<void(const CommandResult&)> done)
{
    // The result pairs the command's outcome with the report, and either can be missing. A
    // time-out followed by a report that the network is cut gives no outcome but a report with
    // isOffline set.
    report(m_settings.followUpTimeout,
        [outcome, done](std::optional<Report> report) { done({outcome, report}); });
}

void OfflineController::report(
    std::optional<std::chrono::milliseconds> within, std::function<void(std::optional<Report>)> done)
{
    m_connection->call(OfflineMethod::report, 0, within, [this, done](std::optional<OfflineReply> reply) {
        const std::optional<Report> report = reply ? std::optional(reply->report) : std::nullopt;
        // No report counts as online, which also ends the polling. The state is brought up to date
        // before the callback, so the callback sees the new one.
        note(report && report->isOffline);
        done(report);
    });
}

void OfflineController::note(bool offline)
{
    // Each offline answer restarts the wait in full, and an online one leaves the timer stopped.
    // The signal is only for a change: two offline answers in a row restart the timer twice but
    // emit once.
    m_watch.stop();
    if (offline)
        m_watch.start(m_settings.pollInterval);
    if (offline == m_isOffline)
        return;
    // Set before the signal, so a slot that asks for the state gets the new value.
    m_isOffline = offline;
    emit isOfflineChanged(offline);
}

void OfflineController::poll()
{
    // Generous, but bounded: a helper that stops answering must not keep the toolbar offline.
    report(m_settings.pollTimeout, [](std::optional<Report>) {});
}

void OfflineController::setUp(std::function<void(const SetUpOutcome&)> done)
{
    m_setUpWaiters.push_back(std::move(done));
    // Only the first caller starts the work. Those who come while it runs just join the list and
    // get the same outcome, so the writer is not asked for the password twice.
    if (m_setUpWaiters.size() > 1)
        return;
    HelperRegistration& registration = *m_settings.registration;
    registration.readStatus([this, &registration](HelperStatus before) {
        // A running helper is not enough: when it does not serve this user, the enable step below
        // still runs.
        if (before == HelperStatus::enabled && servesThisUser()) {
            finishSetUp({SetUpOutcome::Kind::done, {}});
            return;
        }
        // Without unit files there is nothing to enable, so this ends before any password is asked
        // for.
        if (before == HelperStatus::notFound) {
            qCCritical(logOffline, "could not register the offline daemon: %s", qUtf8Printable(QString(notFoundText)));
            finishSetUp({SetUpOutcome::Kind::failed, notFoundText});
            return;
        }
        registration.change(HelperRegistration::Change::enable, [this, &registration](std::optional<QString> error) {
            // The status read after the change decides the outcome, and the error only supplies
            // the text of a failure. An error with the helper nevertheless enabled and serving
            // this user therefore counts as done.
            registration.readStatus([this, error](HelperStatus after) {
                if (after == HelperStatus::requiresApproval) {
                    qCInfo(logOffline, "offline daemon registered; waiting on the writer to approve it");
                    finishSetUp({SetUpOutcome::Kind::needsApproval, {}});
                } else if (after == HelperStatus::enabled && servesThisUser()) {
                    qCInfo(logOffline, "registered the offline daemon");
                    finishSetUp({SetUpOutcome::Kind::done, {}});
                } else {
                    const QString message = error.value_or(QStringLiteral("The helper did not register."));
                    qCCritical(logOffline, "could not register the offline daemon: %s", qUtf8Printable(message));
                    finishSetUp({SetUpOutcome::Kind::failed, message});
                }
            });
        });
    });
}

void OfflineController::finishSetUp(const SetUpOutcome& outcome)
{
    // The list is emptied before the first waiter is called, so a waiter that calls setUp() again
    // starts a new run instead of joining a finished one.
    for (const auto& waiter : std::exchange(m_setUpWaiters, {}))
        waiter(outcome);
}

void OfflineController::uninstall(std::function<void(const Removal&)> done)
{
    // Without the helper nothing would end a cut in force, neither at its deadline nor at boot.
    goOnline([this, done](const CommandResult& result) {
        // Only a report that the cut is still in force stops the removal. A successful goOnline()
        // carries no report, and a helper that answers neither question has none either; both go
        // on to the removal.
        if (result.followUp && result.followUp->isOffline) {
            done({Removal::Kind::stillOffline, stillOfflineText});
            return;
        }
        remove(done);
    });
}

void OfflineController::remove(std::function<void(const Removal&)> done)
{
    m_settings.registration->change(HelperRegistration::Change::disable, [this, done](std::optional<QString> error) {
        // A failed or cancelled change leaves the connection and the stored settings as they were.
        if (error) {
            done({Removal::Kind::failed, *error});
            return;
        }
        // Settles calls still waiting as unanswered. The sprint setting is switched off with it,
        // as there is no helper left to carry it out.
        m_connection->close();
        m_settings.defaults->setBool(false, sprintOfflineKey);
        m_settings.defaults->removeObjectForKey(registeredFromKey);
        qCInfo(logOffline, "unregistered the offline daemon");
        done({Removal::Kind::removed, {}});
    });
}

void OfflineController::restartHelper(std::function<void(std::optional<QString>)> done)
{
    m_settings.registration->change(HelperRegistration::Change::restart, [this, done](std::optional<QString> error) {
        // The old connection belongs to the helper before its restart; closing it makes the next
        // call connect anew. After a failure it is kept.
        if (!error)
            m_connection->close();
        done(error);
    });
}

void OfflineController::discardStaleRegistration(std::function<void()> done)
{
    // Changes nothing in systemd. Its one lasting effect is to record this copy's path when this
    // is the served copy and no path is stored yet.
    m_settings.registration->readStatus([this, done](HelperStatus status) {
        if (status == HelperStatus::enabled || status == HelperStatus::requiresApproval) {
            if (!servesThisCopy()) {
                // The units are system-wide and serve the installed copy; removing them would need the
                // administrator and take Offline away from that copy too. This copy just stays away.
                qCInfo(logOffline, "helper was registered from %s,             now running from %s — discarding it",
                    qUtf8Printable(m_settings.servedExecutable), qUtf8Printable(m_settings.runningExecutable));
            } else if (!m_settings.defaults->hasKey(registeredFromKey)) {
                rememberRegistrationBundle();
            }
        }
        if (done)
            done();
    });
}

void OfflineController::reconcileSprintSettingWithHelper(std::function<void()> done)
{
    m_settings.registration->readStatus([this, done](HelperStatus status) {
        UserDefaults& defaults = *m_settings.defaults;
        if (status == HelperStatus::enabled) {
            // Set up for other users only, the helper would hang up on this one's sprints.
            if (!defaults.hasKey(sprintOfflineKey) && servesThisUser()) {
                defaults.setBool(true, sprintOfflineKey);
                qCInfo(logOffline, "helper present and no choice made: turned the sprint's Offline setting on");
            }
        } else if (defaults.boolForKey(sprintOfflineKey)) {
            defaults.setBool(false, sprintOfflineKey);
            qCInfo(logOffline, "no helper: turned the sprint's Offline setting off");
        }
        if (done)
            done();
    });
}

void OfflineController::rememberRegistrationBundle()
{
    // Stores the running path as it stands; the one caller has already checked that it resolves to
    // the served copy.
    m_settings.defaults->setString(m_settings.runningExecutable, registeredFromKey);
}

} // namespace bw
