#include "app/startup/TerminationSignals.h"

#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace bw {
namespace {

struct sigaction actionOf(int signalNumber)
{
    struct sigaction action { };
    ::sigaction(signalNumber, nullptr, &action);
    return action;
}

// Run under nohup, the application must outlive the terminal that started it.
TEST(TerminationSignalsTest, ASignalIgnoredAtTheStartStaysIgnoredAndComesBackSo)
{
    struct sigaction ignore { };
    ignore.sa_handler = SIG_IGN;
    struct sigaction before { };
    ::sigaction(SIGHUP, &ignore, &before);
    {
        TerminationSignals termination;
        std::vector<int> received;
        QObject::connect(
            &termination, &TerminationSignals::received, [&](int signalNumber) { received.push_back(signalNumber); });
        ::raise(SIGHUP);
        // The pipe keeps the order: once SIGTERM is read, a handled SIGHUP would have come first.
        ::raise(SIGTERM);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 10000));
        EXPECT_EQ(received, std::vector<int>{SIGTERM});
    }
    EXPECT_EQ(actionOf(SIGHUP).sa_handler, SIG_IGN);
    EXPECT_EQ(actionOf(SIGTERM).sa_handler, SIG_DFL);
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
} // namespace bw
