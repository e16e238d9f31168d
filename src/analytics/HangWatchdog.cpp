/*
 * A thread of its own sleeps on a condition variable until the next deadline, then posts a queued
 * call to this object. The owning thread's event loop runs that call, and the time since posting
 * goes to the answer callback.
 */
#include "analytics/HangWatchdog.h"

#include <pthread.h>

namespace bw {

HangWatchdog::HangWatchdog(Timing timing, std::function<void(double seconds)> answer, QObject* parent)
    : QObject(parent)
    , m_answer(std::move(answer))
    , m_now(timing.now)
    , m_thread([this, timing] { run(timing); })
{
}

HangWatchdog::~HangWatchdog()
{
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void HangWatchdog::run(Timing timing)
{
    pthread_setname_np(pthread_self(), "usage.watchdog");
    auto deadline = std::chrono::steady_clock::now() + timing.firstPing;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_until(lock, deadline, [this] { return m_stopping; })) {
        ping();
        // Stepping from the previous deadline keeps time spent in ping from stretching the
        // interval.
        deadline += timing.interval;
        const auto now = std::chrono::steady_clock::now();
        // After a long pause of this thread, ping again one interval from now rather than in a burst.
        if (deadline < now)
            deadline = now + timing.interval;
    }
}

void HangWatchdog::ping()
{
    const auto sent = m_now();
    QMetaObject::invokeMethod(
        this,
        [this, sent] {
            const std::chrono::duration<double> delay = m_now() - sent;
            m_answer(delay.count());
        },
        Qt::QueuedConnection);
    emit pingSent();
}

} // namespace bw
