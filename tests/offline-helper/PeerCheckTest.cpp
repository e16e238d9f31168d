#include "offline-helper/PeerCheck.h"
#include "HelperLog.h"
#include "QStringPrinting.h"
#include "support/RequiredTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace bw;
using namespace bw::test;

namespace {

// The helper's end of a connection that a child process made as `uid` to a socket in `folder`;
// -1 when none was made.
int connectionFrom(uid_t uid, const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/peer.sock"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.constData(), 0777) != 0 || ::listen(listener, 1) != 0) {
        ::close(listener);
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool connected = ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0
            && ::setresuid(uid, uid, uid) == 0
            && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::_exit(connected ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The kernel took the peer's user when it connected: the connection outlives the child.
    const int connection
        = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    ::close(listener);
    return connection;
}

// Every local user may connect as often as they like: refusing one writes nothing, so that a
// loop of connections cannot crowd the helper's own messages out of the journal.
TEST(PeerCheck, RefusesAnUnrecordedUserWithoutALogLineAndAdmitsThemOnceRecorded)
{
    BW_REQUIRE(::geteuid() == 0, "root (to connect as another user)");
    constexpr uid_t other = 65534;
    QTemporaryDir folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    const int connection = connectionFrom(other, folder.path());
    ASSERT_GE(connection, 0);
    const QString usersFile = folder.filePath(QStringLiteral("users"));
    const PeerCheck peers(usersFile, QCoreApplication::applicationFilePath());
    HelperLog log;
    HelperLog::lines().clear();

    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(peers.admits(connection));
    EXPECT_EQ(HelperLog::lines(), QStringList());

    QFile users(usersFile);
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.write(QByteArray::number(other) + '\n');
    users.close();
    EXPECT_TRUE(peers.admits(connection));
    ::close(connection);
}

} // namespace
