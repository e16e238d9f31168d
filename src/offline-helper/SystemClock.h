/*
 * Answers both clock queries straight from the standard library's steady and system clocks,
 * keeping no state.
 */
#pragma once

#include "offline-helper/Clock.h"

namespace bw {

class SystemClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonicNow() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallNow() const override { return std::chrono::system_clock::now(); }
};

} // namespace bw
