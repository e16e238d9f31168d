/*
 * Checks the watchdog that times how long the GUI thread takes to answer a ping, both alone and
 * inside the usage data. The test's own thread plays the GUI thread and answers only while it runs
 * events. One test swaps in a hand-moved clock, so a hang has an exact length; the others use real
 * time to look for late answers and to follow the watchdog through forgetting and restarting.
 */
#include "support/UsageTestEnvironment.h"

#include "analytics/HangWatchdog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace bw {
namespace {

using test::UsageTestEnvironment;

// A monotonic clock the test moves by hand, counting how often it has been read.
class HandClock {
public:
    // The function returned points at this clock, which must outlive whatever holds it.
    SteadyClock reader()
    {
        return [this] {
            const auto now = std::chrono::steady_clock::time_point(std::chrono::milliseconds(m_elapsed.load()));
            // Counted after the time is taken: once a test sees the count rise, moving the clock
            // cannot alter that reading.
            ++m_reads;
            return now;
        };
    }
    void advance(std::chrono::milliseconds by) { m_elapsed += by.count(); }
    int reads() const { return m_reads; }

private:
    std::atomic<std::chrono::milliseconds::rep> m_elapsed = 0;
    std::atomic<int> m_reads = 0;
};

TEST(HangWatchdog, ABlockedGuiThreadIsCountedWhileActive)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        UsageTestEnvironment env;
        env.active = active;
        HandClock clock;
        UsageData::Environment environment = env.environment();
        environment.watchdogTiming = {std::chrono::milliseconds(0), std::chrono::hours(1), clock.reader()};
        UsageData usage(environment);
        usage.start();
        // The one ping reads the clock as it goes out; the clock moves 300 ms before the GUI thread
        // turns to answer it.
        QDeadlineTimer patience(std::chrono::seconds(10));
        // Yields without running events, so the ping stays unanswered until the clock has moved.
        while (clock.reads() < 1 && !patience.hasExpired())
            std::this_thread::yield();
        ASSERT_EQ(clock.reads(), 1);
        clock.advance(std::chrono::milliseconds(300));
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.reads() == 2; }, 10000));
        // 300 ms falls into the 0.25-0.5s bucket; the same delay while inactive must leave no
        // entry.
        const UsageDay::Tally expected = active ? UsageDay::Tally{{QStringLiteral("0.25-0.5s"), 1}} : UsageDay::Tally{};
        EXPECT_EQ(usage.days().value(QStringLiteral("2026-03-10")).hangs, expected);
    }
}

TEST(HangWatchdog, StoppingEndsThePings)
{
    std::atomic<bool> stopped = false;
    bool answered = false;
    bool answeredAfterStop = false;
    {
        HangWatchdog watchdog({std::chrono::milliseconds(0), std::chrono::milliseconds(10)}, [&](double) {
            answered = true;
            answeredAfterStop = answeredAfterStop || stopped;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
        // No events run between this line and the watchdog's end, so an answer that finds the flag
        // set came too late.
        stopped = true;
    }
    // Whatever the watchdog posted before it stopped would be delivered now.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answeredAfterStop);
}

TEST(HangWatchdog, ForgettingStopsTheWatchdogAndStartRenewsIt)
{
    UsageTestEnvironment env;
    UsageData usage(env.environment());
    usage.start();
    ASSERT_NE(usage.watchdog(), nullptr);
    usage.forgetEverything();
    EXPECT_EQ(usage.watchdog(), nullptr);
    usage.start();
    EXPECT_NE(usage.watchdog(), nullptr);
}

} // namespace
} // namespace bw
