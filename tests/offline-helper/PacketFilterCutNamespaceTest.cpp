/*
 * Checks with live sockets that an applied PacketFilterCut refuses an ordinary TCP connection
 * while loopback and port 53 stay reachable, and that removing it opens the way again. Two
 * sleeping anchor processes keep the namespaces alive: the cut is applied beside the first, and
 * the second plays the outside. SetUp() notes the machine's own namespace before anything else,
 * because in() compares with it on each thread it starts. The test body and runIn() both go
 * through in(), so sockets, ip, nft and the cut itself all act in the namespace that was entered.
 */
#include "QStringPrinting.h"
#include "offline-helper/PacketFilterCut.h"
#include "offline-helper/ToolRunner.h"
#include "support/RequiredTools.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// The real packet filter, in two private network namespaces joined by a veth pair. Nothing here runs
// in the namespace of the machine itself: every command and socket of the test is made on a thread
// that has entered one of the private namespaces, and that thread refuses to go on when it finds
// itself in the namespace the test started in.

using namespace bw;

namespace {

// Two paths lead to the same namespace exactly when their inodes match. The result is 0 when the
// path cannot be read, for instance because the process has ended, and 0 differs from m_host as
// well.
ino_t namespaceOf(const QByteArray& path)
{
    struct stat info { };
    return ::stat(path.constData(), &info) == 0 ? info.st_ino : 0;
}

// Empty when the work could not run in the namespace.
using Attempt = std::optional<std::optional<OfflineError>>;

enum class Outcome { connected, refused, timedOut, failed };

// Gives the expectations words to compare, so that a mismatch prints "timed out" instead of a bare
// number.
const char* nameOf(Outcome o)
{
    switch (o) {
    case Outcome::connected:
        return "connected";
    case Outcome::refused:
        return "refused";
    case Outcome::timedOut:
        return "timed out";
    case Outcome::failed:
        return "failed";
    }
    return "";
}

// `port` is in host order and is swapped here. `ip` has to be a dotted IPv4 literal, as no name is
// looked up.
sockaddr_in addressOf(const char* ip, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &address.sin_addr);
    return address;
}

// A refusal comes back at once; a drop would only show as the time-out, a different outcome.
Outcome connectTo(const char* ip, int port)
{
    // Non-blocking, so that connect() returns at once and poll() can limit the wait to five
    // seconds; a blocking connect() would go on retrying for much longer.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = addressOf(ip, port);
    // Stays as it is for errors that are neither a refusal nor a connection under way, such as a
    // missing route.
    Outcome outcome = Outcome::failed;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        outcome = Outcome::connected;
    } else if (errno == EINPROGRESS) {
        pollfd watched{fd, POLLOUT, 0};
        if (::poll(&watched, 1, 5000) == 0) {
            outcome = Outcome::timedOut;
        } else {
            // poll() only tells that the attempt is over. SO_ERROR tells how: 0 for an established
            // connection, ECONNREFUSED for a refusal.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            outcome = error == 0 ? Outcome::connected : error == ECONNREFUSED ? Outcome::refused : Outcome::failed;
        }
    } else if (errno == ECONNREFUSED) {
        // A refusal may already be in when connect() returns, without passing through EINPROGRESS.
        outcome = Outcome::refused;
    }
    ::close(fd);
    return outcome;
}

// Returns a descriptor that the caller has to close, or -1. A datagram socket is ready once bound;
// a stream socket also has to listen. Nobody calls accept(): the kernel completes handshakes into
// the backlog of 8, which is enough for connectTo() to report connected.
int listenOn(const char* ip, int port, int type)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    const sockaddr_in address = addressOf(ip, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || (type == SOCK_STREAM && ::listen(fd, 8) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class NetworkNamespaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        BW_REQUIRE(::geteuid() == 0, "root (to make network namespaces and load nftables rules)");
        for (const char* tool : {"/usr/bin/unshare", "/usr/sbin/ip", "/usr/sbin/nft", "/usr/bin/sleep"})
            BW_REQUIRE(QFileInfo(QString::fromLatin1(tool)).isExecutable(), tool);
        m_host = namespaceOf("/proc/self/ns/net");
        // unshare replaces itself with sleep, so the process id stays the same and its /proc entry
        // names the new namespace. Should TearDown() not run, sleep still ends after 300 seconds.
        for (QProcess* anchor : {&m_a, &m_b}) {
            anchor->start(QStringLiteral("/usr/bin/unshare"),
                {QStringLiteral("--net"), QStringLiteral("/usr/bin/sleep"), QStringLiteral("300")});
            BW_REQUIRE(anchor->waitForStarted(5000), "unshare");
            const QByteArray path = "/proc/" + QByteArray::number(anchor->processId()) + "/ns/net";
            // Being started does not mean that unshare has already switched, so the inode is
            // watched until it changes. A process that died ends the wait too, with inode 0, hence
            // the second look at its state below.
            const bool separate = QTest::qWaitFor(
                [&] { return namespaceOf(path) != m_host || anchor->state() != QProcess::Running; }, 10000);
            BW_REQUIRE(separate && anchor->state() == QProcess::Running, "network namespaces");
        }
        // In a new namespace even the loopback interface starts out down, and the test later
        // connects to 127.0.0.1.
        BW_REQUIRE(runIn(m_a, {"ip", "link", "set", "lo", "up"}) && runIn(m_b, {"ip", "link", "set", "lo", "up"}),
            "ip in a private namespace");
        // The peer is created straight in the second namespace, named by the anchor's process id,
        // so neither end shows up in the machine's own.
        BW_REQUIRE(runIn(m_a,
                       {"ip", "link", "add", "bwa", "type", "veth", "peer", "name", "bwb", "netns",
                           QByteArray::number(m_b.processId())}),
            "veth pairs");
        BW_REQUIRE(runIn(m_a, {"nft", "list", "tables"}), "nf_tables");
        ASSERT_TRUE(runIn(m_a, {"ip", "addr", "add", "10.213.0.1/24", "dev", "bwa"}));
        ASSERT_TRUE(runIn(m_a, {"ip", "link", "set", "bwa", "up"}));
        ASSERT_TRUE(runIn(m_b, {"ip", "addr", "add", "10.213.0.2/24", "dev", "bwb"}));
        ASSERT_TRUE(runIn(m_b, {"ip", "link", "set", "bwb", "up"}));
    }

    // The kernel drops a namespace with its interfaces and rules once no process or socket holds
    // it, so ending the anchors is all the clean-up the network needs.
    void TearDown() override
    {
        for (QProcess* anchor : {&m_a, &m_b}) {
            anchor->kill();
            anchor->waitForFinished(5000);
        }
    }

    // Runs `work` on a thread inside the anchor's namespace; never in the test's own.
    template <typename Work> auto in(QProcess& anchor, Work work) -> decltype(work())
    {
        // What the caller gets when the namespace could not be entered: false, or an empty
        // Attempt, which keeps "did not run" apart from "ran without an error".
        decltype(work()) result{};
        // setns() moves only the calling thread, so the change ends with the thread. It is joined
        // before returning, which keeps the captured references valid.
        std::thread thread([&] {
            const QByteArray path = "/proc/" + QByteArray::number(anchor.processId()) + "/ns/net";
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            const bool entered = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
            if (fd >= 0)
                ::close(fd);
            if (!entered || namespaceOf("/proc/thread-self/ns/net") == m_host) {
                ADD_FAILURE() << "refusing to run in the machine's own network namespace";
                return;
            }
            result = work();
        });
        thread.join();
        return result;
    }

    // `command` starts with the bare name of a tool in /usr/sbin. ToolRunner is called inside in()
    // so that the tool inherits the entered namespace.
    bool runIn(QProcess& anchor, const QList<QByteArray>& command)
    {
        return in(anchor, [&] {
            QStringList arguments;
            for (const QByteArray& a : command.mid(1))
                arguments << QString::fromUtf8(a);
            const QString tool = QStringLiteral("/usr/sbin/") + QString::fromUtf8(command.first());
            return ToolRunner(std::chrono::seconds(10)).run(tool, arguments).succeeded();
        });
    }

    ino_t m_host = 0;
    QProcess m_a, m_b;
};

TEST_F(NetworkNamespaces, PacketFilterCutRefusesAllButLoopbackAndNameLookups)
{
    // A socket stays in the namespace it was made in, whichever thread uses it later, so these
    // descriptors remain valid here after their threads have ended.
    const int web = in(m_b, [] { return listenOn("10.213.0.2", 8080, SOCK_STREAM); });
    const int dnsTcp = in(m_b, [] { return listenOn("10.213.0.2", 53, SOCK_STREAM); });
    const int dnsUdp = in(m_b, [] { return listenOn("10.213.0.2", 53, SOCK_DGRAM); });
    ASSERT_GE(web, 0);
    ASSERT_GE(dnsTcp, 0);
    ASSERT_GE(dnsUdp, 0);
    const int loopback = in(m_a, [] { return listenOn("127.0.0.1", 8081, SOCK_STREAM); });
    ASSERT_GE(loopback, 0);
    // Another owner's table, looked for again at the end: remove() must not flush the whole rule
    // set.
    ASSERT_TRUE(runIn(m_a, {"nft", "add", "table", "inet", "someone_else"}));
    // Shows that the way is open beforehand, so that the refusal further down can only come from
    // the cut.
    ASSERT_EQ(in(m_a, [] { return connectTo("10.213.0.2", 8080); }), Outcome::connected);

    QTemporaryDir state;
    PacketFilterCut cut(QStringLiteral("/usr/sbin/nft"), state.path());
    const auto failure = in(m_a, [&] { return Attempt(cut.apply()); });
    ASSERT_TRUE(failure.has_value());
    ASSERT_FALSE(*failure) << (*failure)->localizedDescription().toStdString();
    EXPECT_TRUE(in(m_a, [&] { return cut.isApplied(); }));

    // The same address refuses port 8080 and accepts port 53, so the exception goes by port and
    // not by host.
    EXPECT_STREQ(nameOf(in(m_a, [] { return connectTo("10.213.0.2", 8080); })), nameOf(Outcome::refused));
    EXPECT_STREQ(nameOf(in(m_a, [] { return connectTo("10.213.0.2", 53); })), nameOf(Outcome::connected));
    EXPECT_STREQ(nameOf(in(m_a, [] { return connectTo("127.0.0.1", 8081); })), nameOf(Outcome::connected));
    const bool lookupSent = in(m_a, [] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in to = addressOf("10.213.0.2", 53);
        const bool sent = ::sendto(fd, "q", 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 1;
        ::close(fd);
        return sent;
    });
    EXPECT_TRUE(lookupSent);
    // A successful sendto() says little about delivery; only the datagram's arrival at the far
    // socket shows that the lookup passed the filter.
    pollfd arrived{dnsUdp, POLLIN, 0};
    EXPECT_EQ(::poll(&arrived, 1, 5000), 1) << "the lookup did not reach the other namespace";

    const auto removal = in(m_a, [&] { return Attempt(cut.remove()); });
    ASSERT_TRUE(removal.has_value());
    EXPECT_FALSE(*removal);
    EXPECT_FALSE(in(m_a, [&] { return cut.isApplied(); }));
    EXPECT_STREQ(nameOf(in(m_a, [] { return connectTo("10.213.0.2", 8080); })), nameOf(Outcome::connected));
    EXPECT_TRUE(runIn(m_a, {"nft", "list", "table", "inet", "someone_else"}));

    for (int fd : {web, dnsTcp, dnsUdp, loopback})
        ::close(fd);
}

} // namespace
