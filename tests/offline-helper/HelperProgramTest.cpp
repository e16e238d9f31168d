#include "support/FakeTool.h"
#include "QStringPrinting.h"
#include "offline-helper/PacketFilterCut.h"
#include "offline-helper/protocol/OfflineWire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// The helper program itself, run as the test's own user with fake tools, a private state folder and
// a socket in a temporary folder.

using namespace bw;
using namespace bw::test;

namespace {

const QStringList listing{QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"), QStringLiteral("-f"),
    QStringLiteral("DEVICE,TYPE,STATE"), QStringLiteral("device")};

class HelperProgram : public ::testing::Test {
protected:
    HelperProgram()
    {
        nmcli.answer(listing, "eth0:ethernet:connected\nwlan0:wifi:disconnected\n");
        nmcli.answer({QStringLiteral("-g"), QStringLiteral("IP4.ADDRESS"), QStringLiteral("device"),
                         QStringLiteral("show"), QStringLiteral("eth0")},
            "10.0.0.2/24\n");
        nft.answer(
            {QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"), QStringLiteral("brellonwick")},
            "Error: No such file or directory\n", 1);
    }

    ~HelperProgram() override
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }

    QString state() const { return folder.filePath(QStringLiteral("state")); }
    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }

    QStringList settings() const
    {
        return {QStringLiteral("--state-directory=") + state(), QStringLiteral("--nmcli=") + nmcli.path(),
            QStringLiteral("--nft=") + nft.path()};
    }

    QString printed(const QStringList& arguments)
    {
        QProcess program;
        program.start(QStringLiteral(BW_OFFLINE_HELPER), arguments + settings());
        EXPECT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        return QString::fromUtf8(program.readAllStandardOutput());
    }

    // Starts the helper serving only `client`, and connects to it.
    std::unique_ptr<QLocalSocket> serve(const QString& client)
    {
        struct stat info { };
        ::stat(QFile::encodeName(client).constData(), &info);
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral(BW_OFFLINE_HELPER),
            settings() << QStringLiteral("--socket=") + socketPath() << QStringLiteral("--client=") + client
                       << QStringLiteral("--client-owner=%1").arg(info.st_uid));
        auto socket = std::make_unique<QLocalSocket>();
        const bool connected = QTest::qWaitFor(
            [&] {
                socket->connectToServer(socketPath());
                return socket->waitForConnected(100);
            },
            10000);
        EXPECT_TRUE(connected);
        return socket;
    }

    static std::optional<OfflineReply> call(QLocalSocket& socket, const OfflineCall& call)
    {
        socket.write(OfflineWire::encode(call));
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, 10000))
            return std::nullopt;
        return OfflineWire::decodeReply(socket.readLine().chopped(1));
    }

    QTemporaryDir folder;
    FakeTool nmcli{folder.path(), QStringLiteral("nmcli")};
    FakeTool nft{folder.path(), QStringLiteral("nft")};
    QProcess daemon;
};

TEST_F(HelperProgram, PrintsReportsWithoutTouchingAnything)
{
    const QString services = QStringLiteral("Network services on this computer:\n"
                                            "  on  eth0\n"
                                            "  off wlan0\n"
                                            "\n"
                                            "Going offline would switch off: eth0\n"
                                            "Restore order (live first): eth0\n");
    const struct {
        QStringList arguments;
        QString output;
    } cases[] = {
        {{QStringLiteral("--print-services")}, services},
        {{QStringLiteral("--print-rules"), QStringLiteral("--print-services")}, services},
        {{QStringLiteral("--verbose"), QStringLiteral("--print-rules")}, PacketFilterCut::rules() + u'\n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(printed(c.arguments), c.output);
    }
    EXPECT_FALSE(QFileInfo::exists(state()));
    const auto calls = nmcli.calls();
    for (const QStringList& arguments : calls)
        EXPECT_NE(arguments.value(0), QStringLiteral("device")) << "only listings may run";
}

TEST_F(HelperProgram, ServesTheApplicationOverItsSocket)
{
    auto client = serve(QCoreApplication::applicationFilePath());
    const auto idle = call(*client, {1, OfflineMethod::report});
    ASSERT_TRUE(idle);
    EXPECT_EQ(idle->report.isRoot, ::getuid() == 0);
    EXPECT_FALSE(idle->report.isOffline);
    EXPECT_EQ(
        idle->report.summary, QStringLiteral("uid=%1 pid=%2 applied=false").arg(::getuid()).arg(daemon.processId()));

    QElapsedTimer sinceAsking;
    sinceAsking.start();
    const auto offline = call(*client, {2, OfflineMethod::goOffline, 90});
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->command.message, QStringLiteral("offline for 90s"));
    EXPECT_TRUE(QFileInfo::exists(QDir(state()).filePath(QStringLiteral("offline-state.json"))));
    const auto running = call(*client, {3, OfflineMethod::report});
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->report.isOffline);
    // The cut's clock started after the test's and was read before the report came back.
    const qint64 secondsWaited = (sinceAsking.elapsed() + 999) / 1000;
    EXPECT_GE(running->report.secondsLeft, 90 - secondsWaited);
    EXPECT_LE(running->report.secondsLeft, 90);

    const auto online = call(*client, {4, OfflineMethod::goOnline});
    ASSERT_TRUE(online);
    EXPECT_EQ(online->command.message, QStringLiteral("online"));
    const auto calls = nmcli.calls();
    EXPECT_TRUE(
        calls.contains(QStringList{QStringLiteral("device"), QStringLiteral("disconnect"), QStringLiteral("eth0")}));
    EXPECT_TRUE(
        calls.contains(QStringList{QStringLiteral("device"), QStringLiteral("connect"), QStringLiteral("eth0")}));
    EXPECT_TRUE(QDir(state()).isEmpty());
}

TEST_F(HelperProgram, HangsUpOnAnyOtherProgram)
{
    auto client = serve(QStringLiteral("/bin/sh"));
    client->write(OfflineWire::encode(OfflineCall{1, OfflineMethod::goOffline, 60}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return client->state() == QLocalSocket::UnconnectedState; }, 10000));
    EXPECT_FALSE(client->canReadLine());
    EXPECT_FALSE(QFileInfo::exists(state()));
}

} // namespace
