#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

namespace bw {

// The one queue on which the helper does all its work: posted work, one-shot timers and the end of the
// process. Everything runs on the loop's thread, one item at a time, so the helper needs no lock.
class EventLoop {
public:
    using TimerId = quint64;

    virtual ~EventLoop() = default;

    // Runs `work` on the loop after the work already queued.
    virtual void post(std::function<void()> work) = 0;

    // Runs `work` once, `delay` from now on the monotonic clock. Returns an id for cancelTimer.
    virtual TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // Forgets a timer that has not fired; an unknown or fired id is ignored.
    virtual void cancelTimer(TimerId id) = 0;

    // Ends the loop; the process exits with `status`.
    virtual void quit(int status) = 0;
};

} // namespace bw
