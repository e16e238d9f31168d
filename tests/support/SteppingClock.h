#pragma once

#include "platform/SteadyClock.h"

#include <chrono>

namespace bw::test {

// A clock that advances the step at each reading: a slice given N milliseconds does the work of
// N / step readings, the same on an idle machine and on a loaded one.
inline SteadyClock steppingClock(std::chrono::microseconds step = std::chrono::milliseconds(1))
{
    return [now = std::chrono::steady_clock::time_point{}, step]() mutable { return now += step; };
}

} // namespace bw::test
