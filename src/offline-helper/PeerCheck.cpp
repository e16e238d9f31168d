#include "offline-helper/PeerCheck.h"

#include "platform/Logging.h"

#include <QFile>
#include <sys/socket.h>
#include <sys/stat.h>

namespace bw {

bool PeerCheck::admits(int descriptor) const
{
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.pid <= 0) {
        qCWarning(logOfflineHelper, "refused a connection: its process is unknown");
        return false;
    }
    struct stat running {
    }, expected{};
    const QByteArray exe = "/proc/" + QByteArray::number(peer.pid) + "/exe";
    if (::stat(exe.constData(), &running) != 0 || ::stat(QFile::encodeName(m_executable).constData(), &expected) != 0) {
        qCWarning(logOfflineHelper, "refused a connection from pid %d: its executable cannot be checked", peer.pid);
        return false;
    }
    const bool same = running.st_dev == expected.st_dev && running.st_ino == expected.st_ino;
    const bool guarded
        = S_ISREG(expected.st_mode) && expected.st_uid == m_owner && (expected.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!same || !guarded) {
        qCWarning(logOfflineHelper, "refused a connection from pid %d: not the application", peer.pid);
        return false;
    }
    return true;
}

} // namespace bw
