#pragma once

#include <chrono>

namespace bw {

// Time as the helper sees it: a monotonic clock for its timers and countdown (it does not jump when
// someone sets the date) and the wall clock for the deadline it leaves on disk for its next run.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
};

} // namespace bw
