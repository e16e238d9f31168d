#pragma once

#include "analytics/UsageFeature.h"
#include "offline-helper/protocol/OfflineService.h"
#include "sessions/HelperStatus.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace bw {

class HelperConnection;
class HelperRegistration;
class UserDefaults;

// The application's side of offline mode. The helper alone knows whether the network is cut; the
// controller follows what it answers in `isOffline` and, while that is true, asks again after each
// answer. Main thread only.
class OfflineController : public QObject {
    Q_OBJECT
public:
    // The reply of going offline or online, and of a status report.
    using Outcome = OfflineCommandReply;
    using Report = OfflineReport;
    // What going offline or online came to. Without an answer, or when going online failed, the
    // helper was asked for a report afterwards and `isOffline` follows it.
    struct CommandResult {
        std::optional<Outcome> outcome;
        std::optional<Report> followUp;
    };

    struct SetUpOutcome {
        enum class Kind { done, needsApproval, failed };
        Kind kind = Kind::failed;
        QString message; // failed
    };

    struct Removal {
        enum class Kind { removed, stillOffline, failed };
        Kind kind = Kind::failed;
        QString message; // stillOffline and failed
    };

    struct Settings {
        QString socketPath;
        // The one executable the helper serves, and the one running here.
        QString servedExecutable;
        QString runningExecutable;
        // The helper serves its own user and those recorded in `usersFile`; it hangs up on everyone else.
        QString usersFile;
        uid_t helperUser = 0;
        uid_t user = 0;
        std::chrono::milliseconds commandTimeout{10000};
        std::chrono::milliseconds followUpTimeout{10000};
        std::chrono::milliseconds pollInterval{10000};
        std::chrono::milliseconds pollTimeout{60000};
        UserDefaults* defaults = nullptr;
        HelperRegistration* registration = nullptr;
        std::function<void(UsageFeature)> countUsage;
    };

    static constexpr QLatin1String sprintOfflineKey{"sprintOffline"};
    static constexpr QLatin1String registeredFromKey{"offlineHelperRegisteredFrom"};
    // What callers say when going offline or online got no answer and no report followed.
    static constexpr QLatin1String unknownNetworkText{
        "The helper did not answer, so Brellonwick cannot tell whether the network is blocked."};
    static constexpr QLatin1String stillOfflineText{"Brellonwick is offline. Go online before removing the helper."};
    static constexpr QLatin1String notFoundText{
        "This copy of Brellonwick was installed without the helper's system files."};

    // The installed socket, this build's served executable and /proc/self/exe, the standard
    // defaults, the shared registration and usage recorder.
    static Settings installedSettings();
    static OfflineController& shared();

    explicit OfflineController(Settings settings, QObject* parent = nullptr);
    ~OfflineController() override;

    bool isOffline() const { return m_isOffline; }
    // Whether the helper is due to be asked again: each answer that says offline schedules the next poll.
    bool isPollScheduled() const { return m_watch.isActive(); }
    // False when this copy is not the executable the helper serves: the helper hangs up on it.
    bool servesThisCopy() const;
    // False when the helper was set up for other users only: it hangs up on this one too.
    bool servesThisUser() const;
    const QString& servedExecutable() const { return m_settings.servedExecutable; }
    // What a copy the helper does not serve tells the writer wherever Offline is offered.
    static QString anotherCopyText(const QString& servedExecutable);
    HelperRegistration& registration() const { return *m_settings.registration; }
    UserDefaults& defaults() const { return *m_settings.defaults; }
    void countUsage(UsageFeature feature) const;

    void goOffline(qint64 seconds, std::function<void(const CommandResult&)> done);
    void goOnline(std::function<void(const CommandResult&)> done);
    // No `within` waits for the reply or the connection's end.
    void report(std::optional<std::chrono::milliseconds> within, std::function<void(std::optional<Report>)> done);

    // Switches the helper on and records this user unless both are done. One set-up at a time: a
    // request while one runs gets that one's outcome.
    void setUp(std::function<void(const SetUpOutcome&)> done);
    // Goes online first, and refuses while the helper reports a cut it cannot end.
    void uninstall(std::function<void(const Removal&)> done);
    // Restarts a helper that does not answer; `done` gets a failure text or nothing.
    void restartHelper(std::function<void(std::optional<QString>)> done);

    // Launch duties.
    void discardStaleRegistration(std::function<void()> done = {});
    void reconcileSprintSettingWithHelper(std::function<void()> done = {});
    void rememberRegistrationBundle();

signals:
    void isOfflineChanged(bool isOffline);

private:
    void note(bool offline);
    void poll();
    void followUp(std::optional<Outcome> outcome, std::function<void(const CommandResult&)> done);
    void finishSetUp(const SetUpOutcome& outcome);
    void remove(std::function<void(const Removal&)> done);

    Settings m_settings;
    HelperConnection* m_connection;
    bool m_isOffline = false;
    QTimer m_watch;
    std::vector<std::function<void(const SetUpOutcome&)>> m_setUpWaiters;
};

} // namespace bw
