#include "offline-helper/protocol/OfflineWire.h"
#include "support/OfflineRig.h"
#include "support/QtPrinting.h"

#include <QLocalSocket>
#include <QProcess>
#include <gtest/gtest.h>

// The controller against the real helper program, run as the test's own user with fake tools and a
// socket in a temporary folder.

using namespace bw;
using namespace bw::test;

namespace {

using Result = OfflineController::CommandResult;

class HelperRoundTrip : public ::testing::Test {
protected:
    HelperRoundTrip()
    {
        nmcli.answer({QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"), QStringLiteral("-f"),
                         QStringLiteral("DEVICE,TYPE,STATE"), QStringLiteral("device")},
            "eth0:ethernet:connected\n");
        nmcli.answer({QStringLiteral("-g"), QStringLiteral("IP4.ADDRESS"), QStringLiteral("device"),
                         QStringLiteral("show"), QStringLiteral("eth0")},
            "10.0.0.2/24\n");
    }

    ~HelperRoundTrip() override
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }

    QString socketPath() const { return rig.folder.filePath(QStringLiteral("real.sock")); }

    // Starts the helper, which serves its own user, and waits until it takes connections: its socket
    // file is there a moment before it listens.
    void serve()
    {
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral(BW_OFFLINE_HELPER),
            {QStringLiteral("--state-directory=") + rig.folder.filePath(QStringLiteral("state")),
                QStringLiteral("--nmcli=") + nmcli.path(), QStringLiteral("--nft=") + nft.path(),
                QStringLiteral("--socket=") + socketPath()});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(socketPath());
                return probe.waitForConnected(1000);
            },
            10000));
    }

    OfflineRig rig;
    FakeTool nmcli{rig.folder.path(), QStringLiteral("nmcli")};
    FakeTool nft{rig.folder.path(), QStringLiteral("nft")};
    QProcess daemon;
};

TEST_F(HelperRoundTrip, FollowsTheRealHelper)
{
    serve();
    auto controller = rig.makeController(QCoreApplication::applicationFilePath(), socketPath());

    const auto offline = await<Result>([&](auto done) { controller->goOffline(90, done); }, 30000);
    ASSERT_TRUE(offline && offline->outcome);
    EXPECT_TRUE(offline->outcome->ok);
    EXPECT_EQ(offline->outcome->message, QStringLiteral("offline for 90s"));
    EXPECT_TRUE(controller->isOffline());

    // Another client ends the cut behind the controller's back: only its poll can notice.
    QLocalSocket other;
    other.connectToServer(socketPath());
    ASSERT_TRUE(other.waitForConnected(5000));
    other.write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOnline}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.canReadLine(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->isOffline(); }, 10000));

    ASSERT_TRUE(await<Result>([&](auto done) { controller->goOffline(90, done); }, 30000));
    EXPECT_TRUE(controller->isOffline());
    const auto online = await<Result>([&](auto done) { controller->goOnline(done); }, 30000);
    ASSERT_TRUE(online && online->outcome);
    EXPECT_EQ(online->outcome->message, QStringLiteral("online"));
    EXPECT_FALSE(controller->isOffline());
}

} // namespace
