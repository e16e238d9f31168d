/*
 * Tests the helper's socket server with real client sockets in the same process. Clients write
 * encoded lines, the server hands the decoded calls to a service and writes the replies back;
 * waiting through QTest keeps Qt's events running, without which neither end would progress. The
 * first fixture has the real helper as the service, over a fake cut. The second has a service that
 * answers on the spot and timers moved by hand, to check the bounds on connections, idle time,
 * logging and unread replies. Waits end after five seconds, so a missing answer fails a test
 * instead of hanging it.
 */
#include "offline-helper/OfflineServer.h"
#include "FakeCut.h"
#include "HelperLog.h"
#include "ManualClock.h"
#include "ManualEventLoop.h"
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
using namespace std::chrono_literals;

namespace {

// Socket events run on Qt's real loop while the clock stands still, so times in replies are exact.
// The server is declared last and so goes first, before the helper it calls.
class OfflineServerTest : public ::testing::Test {
protected:
    // Listening happens here because gtest's ASSERT macros return from the function and cannot be
    // used in a constructor.
    void SetUp() override { ASSERT_TRUE(server.listen(socketPath(), nullptr)); }

    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }

    std::unique_ptr<QLocalSocket> connectClient()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(socketPath());
        // Connected only means the kernel has queued the connection; the server takes it in once
        // events run.
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    static std::optional<OfflineReply> replyOn(QLocalSocket& socket)
    {
        // Returns nothing both when no whole line arrives in time and when the line does not
        // decode. The line feed is cut off because the decoder takes the bare line.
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
    OfflineServer server{helper, loop, clock};
};

TEST_F(OfflineServerTest, AnswersEachCallWithItsId)
{
    auto client = connectClient();
    // All three are written before any reply is read, so the server has to split them itself and
    // keep their order: the report must already see the cut.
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
    // Exactly 90, since the manual clock has not moved since the cut.
    EXPECT_EQ(report->report.secondsLeft, 90);
}

TEST_F(OfflineServerTest, ABadLineEndsOnlyItsOwnConnection)
{
    // The first line is complete but names an unknown call. The second is one byte over the bound
    // and has no line feed, so the server must hang up without waiting for the line to end.
    const struct {
        const char* name;
        QByteArray line;
    } cases[] = {
        {"malformed", "{\"id\":1,\"call\":\"format\"}\n"},
        {"overlong without a line feed", QByteArray(OfflineWire::maxLineLength + 1, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Connected before the bad line is sent, so it shows whether hanging up on one client
        // disturbs another.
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
    // No valid descriptor is negative, so a value of 0 or more proves that the check ran with a
    // real one.
    qintptr checked = -1;
    OfflineServer server(helper, loop, clock, [&](qintptr descriptor) {
        checked = descriptor;
        return false;
    });
    const QString path = folder.filePath(QStringLiteral("helper.sock"));
    ASSERT_TRUE(server.listen(path, nullptr));

    QLocalSocket client;
    client.connectToServer(path);
    // Succeeds even for a refused peer, because the check runs only when the server takes the
    // connection in.
    ASSERT_TRUE(client.waitForConnected(5000));
    // Sent before the client can learn of the refusal, so the call may already be waiting when the
    // server hangs up; it must still not reach the helper.
    client.write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOffline, 60}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_GE(checked, 0);
    // Work the helper was given would have been posted before the connection ended: it runs now.
    QCoreApplication::processEvents();
    EXPECT_TRUE(cut.calls.isEmpty());
}

// Answers every call at once, with a report long enough that unread replies pile up quickly, and
// remembers the order in which calls reached it.
class RecordingService : public OfflineServiceProtocol {
public:
    // Holds reports, goOffline and goOnline calls; the other two methods add nothing.
    QList<OfflineMethod> calls;

    void report(ReportReply reply) override
    {
        // The reply runs before this method returns, so the server must cope with an answer
        // arriving in the middle of its own call.
        calls << OfflineMethod::report;
        reply({true, false, 0, QString(1000, u'r')});
    }
    void goOffline(qint64, CommandReply reply) override
    {
        calls << OfflineMethod::goOffline;
        reply({true, QStringLiteral("offline")});
    }
    void goOnline(CommandReply reply) override
    {
        calls << OfflineMethod::goOnline;
        reply({true, QStringLiteral("online")});
    }
    void setRehearsalMode(bool, CommandReply reply) override { reply({false, {}}); }
    void simulateCrash() override { }
};

// A server whose timers run on a manual clock, so idle time passes only when the test says so.
class LimitedServerTest : public ::testing::Test {
protected:
    void start(OfflineServer::Limits limits)
    {
        // The assignment destroys an earlier server before listen runs, so a test can start one
        // after another on the same path.
        server = std::make_unique<OfflineServer>(service, timers, clock, OfflineServer::PeerCheck{}, limits);
        ASSERT_TRUE(server->listen(folder.filePath(QStringLiteral("helper.sock")), nullptr));
    }

    std::unique_ptr<QLocalSocket> connectClient()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(folder.filePath(QStringLiteral("helper.sock")));
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }

    // Whether the server took the connection in or hung up on it.
    bool serving(QLocalSocket& client)
    {
        // The wait ends when a line can be read or the server has hung up; the last check tells
        // the two apart.
        client.write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOnline}));
        return QTest::qWaitFor([&] { return client.canReadLine() || client.state() == QLocalSocket::UnconnectedState; },
                   5000)
            && client.canReadLine();
    }

    static bool closed(QLocalSocket& client)
    {
        return QTest::qWaitFor([&] { return client.state() == QLocalSocket::UnconnectedState; }, 5000);
    }

    QTemporaryDir folder;
    RecordingService service;
    ManualClock clock;
    ManualEventLoop timers{clock};
    std::unique_ptr<OfflineServer> server;
};

TEST_F(LimitedServerTest, ConnectionsAreBoundedPerUserAndInAll)
{
    // All clients run as the same user, so either bound can be the one that stops the third
    // connection while the other, at 10, stays out of reach.
    const struct {
        const char* name;
        std::size_t connections;
        std::size_t perUser;
    } cases[] = {{"per user", 10, 2}, {"in all", 2, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfflineServer::Limits limits;
        limits.connections = c.connections;
        limits.connectionsPerUser = c.perUser;
        start(limits);
        auto first = connectClient();
        auto second = connectClient();
        // A reply shows that the server has taken the client in and counted it, so the third
        // connection surely meets a full bound.
        EXPECT_TRUE(serving(*first));
        EXPECT_TRUE(serving(*second));
        auto third = connectClient();
        EXPECT_TRUE(closed(*third));
        first->abort();
        // The server learns of the closed connection only through events. Connecting before the
        // count drops would get the fourth client refused as well.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 1; }, 5000));
        auto fourth = connectClient();
        EXPECT_TRUE(serving(*fourth));
        EXPECT_TRUE(serving(*second));
    }
}

// Any peer may open connection after connection over the bounds: the refusals are logged once,
// then counted and logged together once an interval, so the log does not grow with them.
TEST_F(LimitedServerTest, RefusalsOverTheBoundsAreLoggedOnceAnInterval)
{
    OfflineServer::Limits limits;
    // One connection fills the bound, so whatever connects after it is refused.
    limits.connectionsPerUser = 1;
    limits.refusalNoteInterval = 60s;
    // The connection that fills the bound stays open throughout.
    limits.idleTimeout = 1h;
    start(limits);
    HelperLog log;
    HelperLog::lines().clear();
    const auto refusals = [] {
        // Clears the whole log after picking out the refusals, so each call returns only what was
        // logged since the last one.
        QStringList lines = HelperLog::lines().filter(QStringLiteral("refused"));
        HelperLog::lines().clear();
        return lines;
    };
    auto kept = connectClient();
    ASSERT_TRUE(serving(*kept));
    const auto refuseSome = [this](int count) {
        for (int i = 0; i < count; ++i) {
            auto refused = connectClient();
            // Waiting for the hang-up makes sure the refusal has happened before the next
            // connection or look at the log.
            EXPECT_TRUE(closed(*refused));
        }
    };

    // The first of the five is logged at once and opens the interval; the other four are only
    // counted.
    refuseSome(5);
    EXPECT_EQ(refusals().size(), 1);
    timers.advance(30s);
    refuseSome(3);
    EXPECT_EQ(refusals(), QStringList());
    timers.advance(30s);
    // The 4 held from the first round and the 3 from the second make 7; the one already logged is
    // not counted again.
    EXPECT_EQ(refusals(), QStringList{QStringLiteral("info: refused 7 more connections: too many connections")});
    // A quiet interval ends the holding; the next refusal is logged at once.
    timers.advance(60s);
    // Nothing was held during this interval, so no line about zero connections may appear.
    EXPECT_EQ(refusals(), QStringList());
    refuseSome(1);
    EXPECT_EQ(refusals().size(), 1);
}

TEST_F(LimitedServerTest, AConnectionQuietForTheIdleTimeIsClosed)
{
    OfflineServer::Limits limits;
    limits.idleTimeout = 30s;
    start(limits);
    auto quiet = connectClient();
    auto talking = connectClient();
    // Both must be taken in before time moves, so that their idle times start together at 0 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 2; }, 5000));
    timers.advance(20s);
    EXPECT_TRUE(serving(*talking));
    // Now at 35 s: the quiet connection has passed its 30 s, while the call at 20 s gives the
    // talking one until 50 s.
    timers.advance(15s);
    EXPECT_TRUE(closed(*quiet));
    EXPECT_TRUE(serving(*talking));
    timers.advance(30s);
    EXPECT_TRUE(closed(*talking));
}

TEST_F(LimitedServerTest, AFloodOfCallsNeitherStarvesAnotherPeerNorPilesUpReplies)
{
    OfflineServer::Limits limits;
    // The most calls the server takes from one connection before the others get their turn.
    limits.callsPerTurn = 16;
    start(limits);
    auto flood = connectClient();
    flood->setReadBufferSize(1024); // Qt takes no more of the replies for it
    auto other = connectClient();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 2; }, 5000));
    // With over 1000 bytes to a reply, answering them all would take more than 2 MB.
    constexpr int floodCalls = 2000;
    QByteArray calls;
    for (int id = 1; id <= floodCalls; ++id)
        calls += OfflineWire::encode(OfflineCall{id, OfflineMethod::report});
    flood->write(calls);
    // Pushes the bytes out now, so both clients have calls waiting before the server handles its
    // next event.
    flood->flush();
    other->write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOnline}));
    other->flush();

    ASSERT_TRUE(QTest::qWaitFor([&] { return other->canReadLine(); }, 5000));
    // The position equals the number of flood calls served before the other peer's; -1 would mean
    // it was never served.
    const auto before = service.calls.indexOf(OfflineMethod::goOnline);
    ASSERT_GE(before, 0);
    // Both were waiting when the server woke, so the other peer's call is among its first turns.
    EXPECT_LE(before, 4 * limits.callsPerTurn);
    // The flood never reads: once its replies exceed the kernel's buffer and the bound, it is closed
    // (which its client, reading nothing, does not see).
    EXPECT_TRUE(QTest::qWaitFor([&] { return server->connectionCount() == 1; }, 5000));
    // Calls still waiting when the flood is closed are dropped, so not all 2000 reach the service.
    EXPECT_LT(service.calls.count(OfflineMethod::report), floodCalls);
    EXPECT_TRUE(serving(*other));
}

} // namespace
