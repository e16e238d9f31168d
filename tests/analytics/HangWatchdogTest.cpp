#include "support/UsageTestEnvironment.h"

#include "analytics/HangWatchdog.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace bw {
namespace {

using test::UsageTestEnvironment;

// Blocks the GUI thread for 300 ms right after a ping went out, so that ping is answered late.
void blockRightAfterAPing(HangWatchdog& watchdog)
{
    QSemaphore pinged;
    const auto connection = QObject::connect(
        &watchdog, &HangWatchdog::pingSent, &watchdog, [&pinged] { pinged.release(); }, Qt::DirectConnection);
    pinged.acquire();
    QObject::disconnect(connection);
    QThread::msleep(300);
    QTest::qWait(200);
}

TEST(HangWatchdog, ABlockedGuiThreadIsCountedWhileActive)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active);
        UsageTestEnvironment env;
        env.active = active;
        UsageData::Environment environment = env.environment();
        environment.watchdogTiming = {std::chrono::milliseconds(50), std::chrono::milliseconds(1000)};
        UsageData usage(environment);
        usage.start();
        blockRightAfterAPing(*usage.watchdog());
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
        stopped = true;
    }
    QTest::qWait(50);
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
