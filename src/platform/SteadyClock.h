#pragma once

#include <chrono>
#include <functional>

namespace bw {

// Where a class reads the monotonic time. Tests give a clock of their own: one that stands still
// until they move it, or one that advances a fixed step at each reading, which makes a slice of
// idle work a count of its steps on any machine.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

inline SteadyClock systemSteadyClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace bw
