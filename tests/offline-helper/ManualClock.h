#pragma once

#include "offline-helper/Clock.h"

namespace bw::test {

// A clock that stands still until a test moves it; both of its clocks move together unless the wall
// clock is set on its own (as when someone changes the date).
class ManualClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonicNow() const override { return m_monotonic; }
    std::chrono::system_clock::time_point wallNow() const override { return m_wall; }

    void advance(std::chrono::steady_clock::duration by)
    {
        m_monotonic += by;
        m_wall += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
    }
    void setWall(std::chrono::system_clock::time_point wall) { m_wall = wall; }

private:
    std::chrono::steady_clock::time_point m_monotonic{std::chrono::hours(1000)};
    // 13 December 2026 14:00 UTC.
    std::chrono::system_clock::time_point m_wall{std::chrono::seconds(1797170400)};
};

} // namespace bw::test
