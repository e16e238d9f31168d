/*
 * Replays an event loop in the caller's thread, with no real waiting: posted work runs in order of
 * arrival, timers by due time and then by id. advance() moves the clock to each due time, runs
 * that timer and drains posted work before choosing the next; the first quit status stops both.
 */
#include "ManualEventLoop.h"

#include <algorithm>

namespace bw::test {

void ManualEventLoop::post(std::function<void()> work)
{
    m_posted.push_back(std::move(work));
}

EventLoop::TimerId ManualEventLoop::startTimer(std::chrono::milliseconds delay, std::function<void()> work)
{
    m_timers.push_back({++m_lastId, m_clock.monotonicNow() + delay, std::move(work)});
    return m_lastId;
}

void ManualEventLoop::cancelTimer(TimerId id)
{
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

void ManualEventLoop::quit(int status)
{
    if (!m_exitStatus)
        m_exitStatus = status;
}

void ManualEventLoop::runPending()
{
    while (!m_posted.empty() && !m_exitStatus) {
        auto work = std::move(m_posted.front());
        m_posted.pop_front();
        work();
    }
}

void ManualEventLoop::advance(std::chrono::milliseconds by)
{
    const auto target = m_clock.monotonicNow() + by;
    runPending();
    while (!m_exitStatus) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
            [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.id < b.id; });
        if (next == m_timers.end() || next->due > target)
            break;
        // Taken out of the list before it runs, because its work may start or cancel timers and
        // invalidate the iterator.
        Timer timer = std::move(*next);
        m_timers.erase(next);
        m_clock.advance(timer.due - m_clock.monotonicNow());
        timer.work();
        runPending();
    }
    m_clock.advance(target - m_clock.monotonicNow());
}

} // namespace bw::test
