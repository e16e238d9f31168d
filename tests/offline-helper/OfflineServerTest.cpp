#include "offline-helper/OfflineServer.h"
#include "FakeCut.h"
#include "ManualClock.h"
#include "QStringPrinting.h"
#include "offline-helper/OfflineHelper.h"
#include "offline-helper/QtEventLoop.h"
#include "offline-helper/protocol/OfflineWire.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace bw;
using namespace bw::test;

namespace {

class OfflineServerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.listen(socketPath(), nullptr)); }

    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }

    std::unique_ptr<QLocalSocket> connectClient()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath());
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    static std::optional<OfflineReply> replyOn(QLocalSocket& socket)
    {
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, 5000))
            return std::nullopt;
        return OfflineWire::decodeReply(socket.readLine().chopped(1));
    }

    static bool closedByServer(QLocalSocket& socket)
    {
        return QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 5000);
    }

    QTemporaryDir folder;
    FakeCut cut;
    QtEventLoop loop;
    ManualClock clock;
    OfflineHelper helper{cut, folder.filePath(QStringLiteral("state")), loop, clock};
    OfflineServer server{helper};
};

TEST_F(OfflineServerTest, AnswersEachCallWithItsId)
{
    auto client = connectClient();
    client->write(OfflineWire::encode(OfflineCall{11, OfflineMethod::goOffline, 90}));
    client->write(OfflineWire::encode(OfflineCall{12, OfflineMethod::simulateCrash}));
    client->write(OfflineWire::encode(OfflineCall{13, OfflineMethod::report}));

    const auto offline = replyOn(*client);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->id, 11);
    EXPECT_EQ(offline->command.message, QStringLiteral("offline for 90s"));
    const auto report = replyOn(*client); // simulateCrash has no reply
    ASSERT_TRUE(report);
    EXPECT_EQ(report->id, 13);
    EXPECT_EQ(report->method, OfflineMethod::report);
    EXPECT_TRUE(report->report.isOffline);
    EXPECT_EQ(report->report.secondsLeft, 90);
}

TEST_F(OfflineServerTest, ABadLineEndsOnlyItsOwnConnection)
{
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"malformed", "{\"id\":1,\"call\":\"format\"}\n"},
        {"overlong without a line feed", QByteArray(OfflineWire::maxLineLength + 1, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto good = connectClient();
        auto bad = connectClient();
        bad->write(c.line);
        EXPECT_TRUE(closedByServer(*bad));

        good->write(OfflineWire::encode(OfflineCall{5, OfflineMethod::goOnline}));
        const auto reply = replyOn(*good);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->command.message, QStringLiteral("online"));
    }
}

TEST(OfflineServer, HangsUpOnARefusedPeerBeforeAnyCall)
{
    QTemporaryDir folder;
    FakeCut cut;
    QtEventLoop loop;
    ManualClock clock;
    OfflineHelper helper(cut, folder.filePath(QStringLiteral("state")), loop, clock);
    qintptr checked = -1;
    OfflineServer server(helper, [&](qintptr descriptor) {
        checked = descriptor;
        return false;
    });
    const QString path = folder.filePath(QStringLiteral("helper.sock"));
    ASSERT_TRUE(server.listen(path, nullptr));

    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOffline, 60}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_GE(checked, 0);
    // Work the helper was given would have been posted before the connection ended: it runs now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cut.calls.isEmpty());
}

} // namespace
