/*
 * Runs a timed network cut on one event loop. Reports and the online and offline commands go
 * through onLoop(), which serves an overdue deadline before the request itself. Going offline
 * applies the cut and arms a timer; its expiry or goOnline() leads to restore(), and a failed
 * restore is retried with growing delays. One timer slot serves both the deadline and the retries,
 * so arming either replaces the other. While m_mustStayAlive is set the idle exit cannot end the
 * process.
 */
#include "offline-helper/OfflineHelper.h"

#include "offline-helper/OfflineState.h"
#include "platform/Logging.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace bw {

using namespace std::chrono;

OfflineHelper::OfflineHelper(NetworkCut& cut, const QString& stateDirectory, EventLoop& loop, const Clock& clock)
    : m_cut(cut)
    , m_stateDirectory(stateDirectory)
    , m_loop(loop)
    , m_clock(clock)
{
}

OfflineHelper::~OfflineHelper()
{
    // Timer callbacks hold a bare this pointer and must be cancelled here. Work already posted
    // cannot be withdrawn; it finds m_lifetime gone and does nothing.
    cancelTimer();
    if (m_idleExit)
        m_loop.cancelTimer(*m_idleExit);
}

void OfflineHelper::report(ReportReply reply)
{
    // Reports asked one after another share one look at the cut: looking may run a tool, and a peer
    // streaming reports must not keep every other caller waiting behind one process per call.
    if (m_waitingReports) {
        m_waitingReports->push_back(std::move(reply));
        return;
    }
    // The posted work and m_waitingReports share this vector, so replies added before the work
    // runs are answered with it.
    auto waiting = std::make_shared<std::vector<ReportReply>>(1, std::move(reply));
    onLoop([this, waiting] {
        // Other work may have closed this batch and a newer report opened another, which must stay
        // open for its own callers.
        if (m_waitingReports == waiting)
            m_waitingReports.reset();
        answerReports(*waiting);
    });
    // This must follow onLoop(), which resets m_waitingReports.
    m_waitingReports = std::move(waiting);
}

void OfflineHelper::answerReports(const std::vector<ReportReply>& waiting)
{
    const qint64 left = secondsLeft();
    const bool applied = m_cut.isApplied();
    const QString summary = QStringLiteral("uid=%1 pid=%2 applied=%3")
                                .arg(getuid())
                                .arg(getpid())
                                .arg(applied ? QStringLiteral("true") : QStringLiteral("false"));
    for (const ReportReply& reply : waiting)
        reply({getuid() == 0, applied, left, summary});
    // Each answered batch restarts the idle countdown, so a client that keeps asking keeps the
    // helper running.
    armIdleExit();
}

void OfflineHelper::goOffline(qint64 seconds, CommandReply reply)
{
    onLoop([this, seconds, reply = std::move(reply)] {
        // A request for 0 seconds becomes 1, and one for 20000 becomes 14400.
        const qint64 length = std::clamp(seconds, shortestCut, longestCut);
        if (auto failure = m_cut.apply()) {
            // A failed apply() may have cut part of the network, so it is undone at once. stop()
            // has to come before retryRestore(), because it clears m_mustStayAlive and the retry
            // sets it again.
            const auto leftover = m_cut.remove();
            stop();
            const QString text = failure->localizedDescription();
            qCCritical(logOfflineHelper, "could not go offline: %s", qUtf8Printable(text));
            reply({false, text});
            if (leftover)
                retryRestore(*leftover, firstRetryDelay);
            else
                armIdleExit(); // nothing is left to guard, so the helper may go once it is idle
            return;
        }
        // During a running cut this replaces the deadline instead of adding to it.
        start(std::chrono::seconds(length));
        qCInfo(logOfflineHelper, "offline for %llds", static_cast<long long>(length));
        reply({true, QStringLiteral("offline for %1s").arg(length)});
    });
}

void OfflineHelper::goOnline(CommandReply reply)
{
    onLoop([this, reply = std::move(reply)] {
        if (auto failure = restore()) {
            const QString text = failure->localizedDescription();
            qCCritical(logOfflineHelper, "could not go online: %s", qUtf8Printable(text));
            // The caller hears of the failure at once, while the retries go on without it.
            reply({false, text});
            retryRestore(*failure, firstRetryDelay);
            return;
        }
        reply({true, QStringLiteral("online")});
        armIdleExit();
    });
}

void OfflineHelper::setRehearsalMode(bool, CommandReply reply)
{
    reply({false, QStringLiteral("not available")});
}

void OfflineHelper::simulateCrash() { }

void OfflineHelper::reconcileAfterLaunch()
{
    const auto record = OfflineState::read(m_stateDirectory);
    const bool applied = m_cut.isApplied();
    if (!record) {
        if (applied) {
            qCInfo(logOfflineHelper, "startup: a cut with no record — restoring");
            restoreOrRetry(firstRetryDelay);
        } else {
            qCInfo(logOfflineHelper, "startup: nothing to undo");
            armIdleExit();
        }
        return;
    }
    // The record holds wall-clock time because a monotonic reading means nothing after a reboot. A
    // deadline of 12:10 read at 12:04 leaves 360 seconds.
    const duration<double> remaining = record->deadline - m_clock.wallNow();
    if (remaining <= duration<double>::zero()) {
        qCInfo(logOfflineHelper, "startup: the deadline has passed — restoring");
        restoreOrRetry(firstRetryDelay);
        return;
    }
    // A record further ahead than the longest cut means the clock was set back or the record is
    // stale; taking it at its word could keep the computer offline for good.
    const duration<double> length = std::min(remaining, duration<double>(longestCut));
    qCInfo(
        logOfflineHelper, "startup: %llds still to run — taking it back over", static_cast<long long>(length.count()));
    // A failure here does not stop the takeover: start() still arms the timer, so whatever is cut
    // gets restored at the deadline.
    if (auto failure = m_cut.apply())
        qCCritical(
            logOfflineHelper, "could not take the cut back over: %s", qUtf8Printable(failure->localizedDescription()));
    start(length);
}

qint64 OfflineHelper::secondsLeft() const
{
    if (!m_deadline)
        return 0;
    const duration<double> left = *m_deadline - m_clock.monotonicNow();
    // Rounds to the nearest second, so 59.6 gives 60 and 0.4 gives 0 although the cut is still
    // running. A passed deadline gives 0, not a negative number.
    return std::max<qint64>(0, std::llround(left.count()));
}

void OfflineHelper::start(duration<double> length)
{
    m_deadline = m_clock.monotonicNow() + duration_cast<steady_clock::duration>(length);
    const OfflineState record{m_clock.wallNow() + duration_cast<system_clock::duration>(length)};
    // Without the record the cut still runs; a restart then finds a cut with no record and restores it.
    auto failure = OfflineState::makeDirectory(m_stateDirectory);
    if (!failure)
        failure = record.write(m_stateDirectory);
    if (failure)
        qCWarning(
            logOfflineHelper, "could not record the deadline: %s", qUtf8Printable(failure->localizedDescription()));
    m_mustStayAlive = true;
    if (m_idleExit) {
        m_loop.cancelTimer(*m_idleExit);
        m_idleExit.reset();
    }
    cancelTimer();
    m_awaitingDeadline = true;
    // Rounding up keeps the timer from being set short of the deadline: 1.2345 seconds becomes
    // 1235 milliseconds.
    m_timer = m_loop.startTimer(ceil<milliseconds>(length), [this] {
        m_timer.reset();
        timeRanOut();
    });
}

// A busy loop can run calls before a timer that is already due; the deadline goes first.
void OfflineHelper::serveDueDeadline()
{
    // If goOffline() runs after the old deadline has passed, the old cut is restored first and the
    // new one then starts afresh.
    if (!m_awaitingDeadline || !m_deadline || m_clock.monotonicNow() < *m_deadline)
        return;
    // Without this the timer already due would run timeRanOut() a second time.
    cancelTimer();
    timeRanOut();
}

void OfflineHelper::timeRanOut()
{
    m_awaitingDeadline = false;
    qCInfo(logOfflineHelper, "the time ran out — restoring");
    restoreOrRetry(firstRetryDelay);
}

void OfflineHelper::stop()
{
    cancelTimer();
    m_awaitingDeadline = false;
    m_deadline.reset();
    m_mustStayAlive = false;
    OfflineState::clear(m_stateDirectory);
}

std::optional<OfflineError> OfflineHelper::restore()
{
    // On failure the deadline and its record are left alone, so a restarted helper still finds
    // something to finish.
    if (auto failure = m_cut.remove())
        return failure;
    stop();
    qCInfo(logOfflineHelper, "network restored");
    return std::nullopt;
}

void OfflineHelper::restoreOrRetry(seconds delay)
{
    if (const auto failure = restore())
        retryRestore(*failure, delay);
    else
        armIdleExit();
}

void OfflineHelper::retryRestore(const OfflineError& failure, seconds delay)
{
    // Nobody else may come to restore the network, so the helper keeps trying and stays alive meanwhile.
    qCCritical(logOfflineHelper, "could not restore the network: %s; trying again in %llds",
        qUtf8Printable(failure.localizedDescription()), static_cast<long long>(delay.count()));
    m_mustStayAlive = true;
    if (m_idleExit) {
        m_loop.cancelTimer(*m_idleExit);
        m_idleExit.reset();
    }
    cancelTimer();
    // The delays run 5, 10, 20, 40, 80, 160 and then 300 seconds, since twice 160 exceeds the
    // limit. A new goOffline() or goOnline() that fails begins again at 5.
    m_timer = m_loop.startTimer(delay, [this, next = std::min(delay * 2, longestRetryDelay)] {
        m_timer.reset();
        restoreOrRetry(next);
    });
}

void OfflineHelper::armIdleExit()
{
    // Dropping the old countdown first makes the 30 seconds run from the latest activity.
    if (m_idleExit) {
        m_loop.cancelTimer(*m_idleExit);
        m_idleExit.reset();
    }
    if (m_mustStayAlive)
        return;
    m_idleExit = m_loop.startTimer(idleExitDelay, [this] {
        m_idleExit.reset();
        if (m_mustStayAlive)
            return;
        qCInfo(logOfflineHelper, "idle and online — quitting");
        m_loop.quit(0);
    });
}

void OfflineHelper::cancelTimer()
{
    if (m_timer) {
        m_loop.cancelTimer(*m_timer);
        m_timer.reset();
    }
}

void OfflineHelper::onLoop(std::function<void()> work)
{
    // A report asked after this work must see what it did.
    m_waitingReports.reset();
    m_loop.post([this, alive = std::weak_ptr<int>(m_lifetime), work = std::move(work)] {
        // This check must come before any use of this, which may already be destroyed.
        if (!alive.lock())
            return;
        serveDueDeadline();
        work();
    });
}

} // namespace bw
