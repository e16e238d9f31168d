#pragma once

#include "offline-helper/Clock.h"
#include "offline-helper/EventLoop.h"
#include "offline-helper/NetworkCut.h"
#include "offline-helper/protocol/OfflineService.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace bw {

// The helper's whole behaviour behind the protocol: it takes the network down through its cut for a
// bounded time, keeps the deadline on disk, brings the network back when the time is up even if the
// application has quit, repairs a cut left by an earlier run, and ends the process when there is
// nothing to guard. All its work runs on the one event loop.
class OfflineHelper : public OfflineServiceProtocol {
public:
    static constexpr qint64 shortestCut = 1;
    static constexpr qint64 longestCut = 14400;
    static constexpr std::chrono::seconds idleExitDelay{30};
    // A restore that fails is tried again until it works, waiting twice as long each time up to the last.
    static constexpr std::chrono::seconds firstRetryDelay{5};
    static constexpr std::chrono::seconds longestRetryDelay{300};

    OfflineHelper(NetworkCut& cut, const QString& stateDirectory, EventLoop& loop, const Clock& clock);
    ~OfflineHelper() override;

    void report(ReportReply reply) override;
    void goOffline(qint64 seconds, CommandReply reply) override;
    void goOnline(CommandReply reply) override;
    void setRehearsalMode(bool enabled, CommandReply reply) override;
    void simulateCrash() override;

    // Runs once at start-up: finishes, resumes or undoes whatever an earlier run left behind.
    void reconcileAfterLaunch();

private:
    qint64 secondsLeft() const;
    void serveDueDeadline();
    void timeRanOut();
    void start(std::chrono::duration<double> length);
    void stop();
    std::optional<OfflineError> restore();
    void restoreOrRetry(std::chrono::seconds delay);
    void retryRestore(const OfflineError& failure, std::chrono::seconds delay);
    void answerReports(const std::vector<ReportReply>& waiting);
    void armIdleExit();
    void cancelTimer();
    void onLoop(std::function<void()> work);

    NetworkCut& m_cut;
    QString m_stateDirectory;
    EventLoop& m_loop;
    const Clock& m_clock;

    std::optional<EventLoop::TimerId> m_timer;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    // The timer is the deadline's, not a retry's.
    bool m_awaitingDeadline = false;
    bool m_mustStayAlive = false;
    std::optional<EventLoop::TimerId> m_idleExit;
    // Reports that will be answered together, while no other work was posted after them.
    std::shared_ptr<std::vector<ReportReply>> m_waitingReports;
    // Work posted to the loop runs only while the helper still exists.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace bw
