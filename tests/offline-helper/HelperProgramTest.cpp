/*
 * Starts the real helper executable as a child process and judges it from outside: by what it
 * prints, by its replies over the local socket, by the calls the fake nmcli recorded and by the
 * files left in a temporary folder. The fixture gives the fake tools their answers before any
 * start; serve() then launches the helper and connects, and call() makes one request and waits for
 * its reply. The later tests put that running process under strain with lowered limits, a flooding
 * thread and forked clients that have changed user, so much of their code deals with the order of
 * system calls.
 */
#include "support/FakeTool.h"
#include "support/RequiredTools.h"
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
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The helper program itself, run as the test's own user with fake tools, a private state folder, a
// file of recorded users and a socket in a temporary folder.

using namespace bw;
using namespace bw::test;

namespace {

// The fake nmcli's answer is registered for exactly these arguments: terse, escaped output with
// three columns.
const QStringList listing{QStringLiteral("-t"), QStringLiteral("-e"), QStringLiteral("yes"), QStringLiteral("-f"),
    QStringLiteral("DEVICE,TYPE,STATE"), QStringLiteral("device")};

class HelperProgram : public ::testing::Test {
protected:
    // One device is connected and one is not, so a cut has just eth0 to switch off and to restore.
    // The fake nft fails its table listing, as when no such table is loaded.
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

    // The helper must be gone before the temporary folder with its socket, tools and state is
    // deleted. In a test that never called serve() no process is running and both calls do
    // nothing.
    ~HelperProgram() override
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }

    QString state() const { return folder.filePath(QStringLiteral("state")); }
    QString socketPath() const { return folder.filePath(QStringLiteral("helper.sock")); }
    QString usersFile() const { return folder.filePath(QStringLiteral("users")); }

    // Replaces the whole file. The local QFile flushes and closes on return, so the helper, being
    // another process, sees the complete lines. A failed ASSERT here leaves only this function,
    // not the calling test.
    void recordUsers(const QByteArray& lines)
    {
        QFile file(usersFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines);
    }

    QStringList settings() const
    {
        return {QStringLiteral("--state-directory=") + state(), QStringLiteral("--nmcli=") + nmcli.path(),
            QStringLiteral("--nft=") + nft.path(), QStringLiteral("--users=") + usersFile()};
    }

    // Runs the helper to its end with the same settings as serve() but without a socket, and
    // returns its standard output alone. The checks are EXPECTs, so a failed run still returns
    // what was printed.
    QString printed(const QStringList& arguments)
    {
        QProcess program;
        program.start(QStringLiteral(BW_OFFLINE_HELPER), arguments + settings());
        EXPECT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        return QString::fromUtf8(program.readAllStandardOutput());
    }

    // Starts the helper, naming `client` as the application, and connects to it as the test's user,
    // whom it serves as its own.
    std::unique_ptr<QLocalSocket> serve(const QString& client = QCoreApplication::applicationFilePath())
    {
        // The helper's error output goes straight to the test's own, so its messages show up
        // beside a failure.
        daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        daemon.start(QStringLiteral(BW_OFFLINE_HELPER),
            settings() << QStringLiteral("--socket=") + socketPath() << QStringLiteral("--client=") + client);
        auto socket = std::make_unique<QLocalSocket>();
        // The process starts before its socket is listening, so connecting is retried, up to 100
        // ms per attempt and 10 s in all. If that fails the expectation is recorded and the
        // unconnected socket is returned all the same.
        const bool connected = QTest::qWaitFor(
            [&] {
                socket->connectToServer(socketPath());
                return socket->waitForConnected(100);
            },
            10000);
        EXPECT_TRUE(connected);
        return socket;
    }

    // Handles one call at a time: it takes the next line as the reply, without comparing ids. No
    // complete line within 10 s gives nullopt. readLine() keeps the newline, which chopped(1)
    // removes before decoding.
    static std::optional<OfflineReply> call(QLocalSocket& socket, const OfflineCall& call)
    {
        socket.write(OfflineWire::encode(call));
        if (!QTest::qWaitFor([&] { return socket.canReadLine(); }, 10000))
            return std::nullopt;
        return OfflineWire::decodeReply(socket.readLine().chopped(1));
    }

    // Declared first because both tools are built from its path, and so destroyed last, after the
    // process and the tools that use it.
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
    // With both print options given, only the services come out. The rules text has no final
    // newline of its own, so the expected output adds the one that the program prints.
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
    // Printing must not even create the state directory.
    EXPECT_FALSE(QFileInfo::exists(state()));
    // Queries start with an option, such as "-t" for the listing or "-g" for an address, while
    // switching calls start with "device". The first argument therefore tells the two apart.
    const auto calls = nmcli.calls();
    for (const QStringList& arguments : calls)
        EXPECT_NE(arguments.value(0), QStringLiteral("device")) << "only listings may run";
}

TEST_F(HelperProgram, ServesTheApplicationOverItsSocket)
{
    auto client = serve();
    const auto idle = call(*client, {1, OfflineMethod::report});
    ASSERT_TRUE(idle);
    // The helper runs as the test's own user, so it is root exactly when the test is.
    EXPECT_EQ(idle->report.isRoot, ::getuid() == 0);
    EXPECT_FALSE(idle->report.isOffline);
    EXPECT_EQ(
        idle->report.summary, QStringLiteral("uid=%1 pid=%2 applied=false").arg(::getuid()).arg(daemon.processId()));

    // Started before the call is sent, so the time measured is never shorter than the time the cut
    // has been running.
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
    // The wait is rounded up to whole seconds: after 1 ms it counts as (1 + 999) / 1000 = 1, so at
    // least 89 must be left, and after 1001 ms it counts as 2, so at least 88.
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
    // Going online has to take the state file away again, leaving nothing for a later start to
    // find.
    EXPECT_TRUE(QDir(state()).isEmpty());
}

// Looks through the whole call history, so once true it stays true. That makes it fit for polling,
// and its absence shows that no restore has happened so far.
bool restoredEth0(const QList<QStringList>& calls)
{
    return calls.contains(QStringList{QStringLiteral("device"), QStringLiteral("connect"), QStringLiteral("eth0")});
}

// With its descriptors used up by idle connections, the helper keeps its socket and takes connections
// again once they go; the cut it runs still ends at its deadline.
TEST_F(HelperProgram, OutOfDescriptorsItKeepsListening)
{
    auto client = serve();
    QElapsedTimer sinceAsking;
    sinceAsking.start();
    constexpr qint64 cutSeconds = 4;
    ASSERT_TRUE(call(*client, {1, OfflineMethod::goOffline, cutSeconds}));

    // Each entry in this folder is one open descriptor. Sockets and pipes are not regular files,
    // so QDir::System is needed to count them.
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(daemon.processId()));
    rlimit original{};
    // With no new limit given, prlimit only reads the current one.
    ASSERT_EQ(::prlimit(pid_t(daemon.processId()), RLIMIT_NOFILE, nullptr, &original), 0);
    // Room for two more connections.
    const rlimit lowered{rlim_t(descriptors.entryList(QDir::Files | QDir::System).size() + 2), original.rlim_max};
    // Only the soft limit goes down. An unprivileged process cannot raise a hard limit again, so
    // lowering that too would make the later restore fail.
    ASSERT_EQ(::prlimit(pid_t(daemon.processId()), RLIMIT_NOFILE, &lowered, nullptr), 0);
    // Six connections compete for two free descriptors. Connecting succeeds even for those the
    // helper cannot accept, because the kernel completes them while they wait in the listen queue.
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<QLocalSocket>());
        held.back()->connectToServer(socketPath());
        ASSERT_TRUE(held.back()->waitForConnected(5000));
    }
    // Long enough for the helper to have met the limit and paused more than once.
    QTest::qWait(1000);
    EXPECT_TRUE(QFileInfo::exists(socketPath()));

    // Closing the held connections frees the helper's descriptors; the limit is put back next, and
    // a fresh connection then shows that the helper accepts again.
    held.clear();
    ASSERT_EQ(::prlimit(pid_t(daemon.processId()), RLIMIT_NOFILE, &original, nullptr), 0);
    QLocalSocket later;
    later.connectToServer(socketPath());
    ASSERT_TRUE(later.waitForConnected(5000));
    const auto answer = call(later, {2, OfflineMethod::report});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->method, OfflineMethod::report);
    // Measured against the deadline, with room for a loaded machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return restoredEth0(nmcli.calls()); }, int(cutSeconds * 1000 + 20000)));
    // A 4 s cut may not be restored before 3000 ms have passed, which shows that running out of
    // descriptors did not end it early.
    EXPECT_GE(sinceAsking.elapsed(), cutSeconds * 1000 - 1000);
}

// One connection streams calls and never reads a reply; the cut still ends at its deadline and
// another client is answered.
TEST_F(HelperProgram, AFloodOfCallsNeitherDelaysTheDeadlineNorStarvesAnotherClient)
{
    auto client = serve();
    constexpr qint64 cutSeconds = 3;
    QElapsedTimer sinceAsking;
    sinceAsking.start();
    ASSERT_TRUE(call(*client, {1, OfflineMethod::goOffline, cutSeconds}));

    // Written by the test's thread and read by the flooding one, hence atomic.
    std::atomic<bool> flooding{true};
    const QByteArray path = QFile::encodeName(socketPath());
    std::thread flood([&] {
        // Two hundred calls go out in each send, so the helper finds many waiting whenever it
        // reads.
        const QByteArray line = OfflineWire::encode(OfflineCall{9, OfflineMethod::report});
        QByteArray burst;
        for (int i = 0; i < 200; ++i)
            burst += line;
        while (flooding) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The path has to be shorter than sun_path; the zeroed rest of the structure then
            // terminates it.
            std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
            // Sending fails once the helper has closed the connection, which ends this loop and
            // leads to a new connection. Without MSG_NOSIGNAL that failure would raise SIGPIPE and
            // kill the test program.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                while (flooding && ::send(fd, burst.constData(), std::size_t(burst.size()), MSG_NOSIGNAL) > 0) { }
            ::close(fd); // closed by the helper: come back
        }
    });
    // Results are kept in variables and checked only after the join. Leaving the test early with
    // the thread still joinable would terminate the whole program.
    const bool restored = QTest::qWaitFor([&] { return restoredEth0(nmcli.calls()); }, int(cutSeconds * 1000 + 20000));
    const qint64 restoredAfter = sinceAsking.elapsed();
    // Connects while the flood is still running, since that is the situation in which another
    // client must get its answer.
    QLocalSocket other;
    other.connectToServer(socketPath());
    const bool answered = other.waitForConnected(5000) && call(other, {2, OfflineMethod::report}).has_value();
    flooding = false;
    flood.join();
    EXPECT_TRUE(restored);
    EXPECT_GE(restoredAfter, cutSeconds * 1000 - 1000);
    EXPECT_TRUE(answered);
}

// Runs `body` in a child process that has become `uid`; the child writes one outcome byte to the
// descriptor it is given, which this returns ('?' when none came).
char asUser(uid_t uid, const std::function<void(int result)>& body)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return '?';
    // The child leaves through _exit, so it never runs the parent's test teardown, which would
    // kill the shared helper.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The groups and the group id change first: once the user id is no longer root, the
        // process has lost the right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(1);
        body(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    // With the parent's writing end closed, a child that dies silently shows up as end of file:
    // read returns 0 and the outcome is '?'. The same value stands if 30 s pass without a byte.
    char outcome = '?';
    pollfd watched{channel[0], POLLIN, 0};
    if (::poll(&watched, 1, 30000) == 1 && ::read(channel[0], &outcome, 1) != 1)
        outcome = '?';
    ::close(channel[0]);
    // Waits for the child itself, which can take longer than its outcome: a body that became
    // "sleep 5" is reaped only when the sleep ends.
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome;
}

// Returns -1 when connecting fails. The descriptor is opened without SOCK_CLOEXEC, so it stays
// open when handedOver replaces its process with another program.
int connectTo(const QByteArray& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
}

// 'a' when the helper answers a call on `fd`, 'r' when it hangs up.
char outcomeOfCall(int fd)
{
    // The 14400 s are four hours, so a cut that gets accepted cannot reach its deadline during the
    // test.
    const char call[] = "{\"id\":7,\"call\":\"goOffline\",\"seconds\":14400}\n";
    // A failed connection or send counts as being turned away. The length leaves out the string's
    // terminating zero.
    if (fd < 0 || ::send(fd, call, sizeof call - 1, MSG_NOSIGNAL) < 0)
        return 'r';
    pollfd watched{fd, POLLIN, 0};
    char first = 0;
    // One byte of any reply is enough for 'a'. Silence for 20 s gives 'r', and that is shorter
    // than the 30 s in asUser, so it is not mistaken for a child that failed.
    return ::poll(&watched, 1, 20000) == 1 && ::read(fd, &first, 1) == 1 ? 'a' : 'r';
}

void report(int result, char outcome)
{
    [[maybe_unused]] const ssize_t written = ::write(result, &outcome, 1);
}

// Only the users offline mode was set up for get in, however another user dresses up as the genuine
// application: run under LD_PRELOAD, or handing its connected socket to a child and then running it.
TEST_F(HelperProgram, AdmitsOnlyTheRecordedUsers)
{
    BW_REQUIRE(::geteuid() == 0, "root (to run clients as other users)");
    constexpr uid_t recorded = 65533;
    constexpr uid_t other = 65534;
    // QTemporaryDir creates its folder for the owner alone; other users need to pass through it to
    // reach the socket and the preload library.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    recordUsers(QByteArray::number(recorded) + '\n');
    // Links are resolved once, and the same path is both named to the helper as its application
    // and run by the client bodies.
    const QString genuine = QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath();
    // Where every user can read it.
    const QString preload = folder.filePath(QStringLiteral("preload.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BW_CONNECTING_PRELOAD), preload));
    // The returned connection is dropped at once; the call serves to start the helper and wait
    // until it listens.
    serve(genuine);
    const QByteArray path = QFile::encodeName(socketPath());
    const QByteArray program = QFile::encodeName(genuine);

    // Runs in the forked test program, not in the program named as the application. The recorded
    // user is still answered this way, so the user decides.
    const auto direct = [&](int result) { report(result, outcomeOfCall(connectTo(path))); };
    // The program gets only these three variables, and the library learns the result descriptor by
    // its number. If execve fails, control returns to asUser, whose child exits without a byte and
    // yields '?'.
    const auto preloaded = [&](int result) {
        const QByteArray preloadVariable = "LD_PRELOAD=" + QFile::encodeName(preload);
        const QByteArray socketVariable = "BW_PRELOAD_SOCKET=" + path;
        const QByteArray resultVariable = "BW_PRELOAD_RESULT_FD=" + QByteArray::number(result);
        char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("5"), nullptr};
        char* const environment[] = {const_cast<char*>(preloadVariable.constData()),
            const_cast<char*>(socketVariable.constData()), const_cast<char*>(resultVariable.constData()), nullptr};
        ::execve(program.constData(), arguments, environment);
    };
    // The connection is made before the fork, so the peer credentials Linux keeps for the socket
    // name the parent, which then turns into the genuine program. The child makes the call on the
    // inherited socket.
    const auto handedOver = [&](int result) {
        const int fd = connectTo(path);
        if (::fork() == 0) {
            ::usleep(300 * 1000); // the parent runs the genuine program by now
            report(result, outcomeOfCall(fd));
            ::_exit(0);
        }
        // Sleeping 1 s outlasts the child's 300 ms delay, so the genuine program is running when
        // the call is sent.
        char* const arguments[] = {const_cast<char*>(program.constData()), const_cast<char*>("1"), nullptr};
        ::execv(program.constData(), arguments);
    };
    const struct {
        const char* name;
        uid_t uid;
        std::function<void(int)> body;
        char outcome;
    } cases[] = {
        {"another user, directly", other, direct, 'r'},
        {"another user, as the genuine program under LD_PRELOAD", other, preloaded, 'r'},
        {"another user, handing its socket to a child and running the genuine program", other, handedOver, 'r'},
        {"the recorded user", recorded, direct, 'a'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asUser(c.uid, c.body), c.outcome);
    }
    // Neither the refused clients nor the recorded user's disconnecting may bring the network
    // back.
    EXPECT_FALSE(restoredEth0(nmcli.calls()));

    // The helper is not restarted here, so the changed outcome shows that it consults the file
    // again for later connections.
    ASSERT_TRUE(QFile::remove(usersFile()));
    EXPECT_EQ(asUser(recorded, direct), 'r');
    // A file others could change records nobody.
    recordUsers(QByteArray::number(recorded) + '\n');
    ASSERT_EQ(::chmod(QFile::encodeName(usersFile()).constData(), 0666), 0);
    EXPECT_EQ(asUser(recorded, direct), 'r');
}

} // namespace
