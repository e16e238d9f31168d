/*
 * Admits a connection by the uid the kernel reports for it, comparing that with the helper's own
 * user and the recorded users.
 */
#include "offline-helper/PeerCheck.h"

#include "offline-helper/protocol/OfflineUsers.h"
#include "platform/Logging.h"

#include <QFile>
#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

bool PeerCheck::admits(int descriptor) const
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    // The helper's own user is the administrator it runs for: root when installed.
    const auto users = OfflineUsers::read(m_usersFile, ::geteuid());
    // The helper's own user gets in even when the list is empty.
    if (peer.uid != ::geteuid() && std::find(users.begin(), users.end(), peer.uid) == users.end())
        return false;
    if (!runsApplication(peer.pid))
        qCInfo(logOfflineHelper, "uid %u connected from pid %d, which is not running the application", peer.uid,
            peer.pid);
    return true;
}

bool PeerCheck::runsApplication(pid_t pid) const
{
    struct stat running {
    }, expected{};
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    // Comparing device and inode matches the file itself, however its path is written. A process
    // that has ended or cannot be inspected counts as not running the application.
    return pid > 0 && ::stat(exe.constData(), &running) == 0
        && ::stat(QFile::encodeName(m_application).constData(), &expected) == 0 && running.st_dev == expected.st_dev
        && running.st_ino == expected.st_ino;
}

} // namespace bw
