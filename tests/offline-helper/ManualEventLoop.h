#pragma once

#include "ManualClock.h"
#include "offline-helper/EventLoop.h"

#include <deque>
#include <optional>
#include <vector>

namespace bw::test {

// An event loop on virtual time: posted work runs when the test drains the loop, timers when the test
// moves the clock past them. Once quit, nothing more runs, as in the real process.
class ManualEventLoop : public EventLoop {
public:
    explicit ManualEventLoop(ManualClock& clock)
        : m_clock(clock)
    {
    }

    void post(std::function<void()> work) override;
    TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancelTimer(TimerId id) override;
    void quit(int status) override;

    // Runs every posted item, including those posted meanwhile.
    void runPending();
    // Lets `by` pass, running timers at their due times in order.
    void advance(std::chrono::milliseconds by);

    std::optional<int> exitStatus() const { return m_exitStatus; }

private:
    struct Timer {
        TimerId id;
        std::chrono::steady_clock::time_point due;
        std::function<void()> work;
    };

    ManualClock& m_clock;
    std::deque<std::function<void()>> m_posted;
    std::vector<Timer> m_timers;
    TimerId m_lastId = 0;
    std::optional<int> m_exitStatus;
};

} // namespace bw::test
