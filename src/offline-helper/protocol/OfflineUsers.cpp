/*
 * Reads uids, one to a line, from a file that has to pass checks on type, owner, mode and size.
 * readTrusted returns the bytes, or nothing on failure, and read turns them into numbers, skipping
 * lines that do not parse.
 */
#include "offline-helper/protocol/OfflineUsers.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::OfflineUsers {

namespace {

// Far more than any number of recorded users takes.
constexpr qsizetype longestFile = 64 * 1024;

QByteArray readTrusted(const QString& path, uid_t owner)
{
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps a FIFO
    // from stalling the open. The checks use fstat on the descriptor, so they concern the very
    // file that is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat info { };
    QByteArray content;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == owner
        && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size <= longestFile) {
        content.resize(qsizetype(info.st_size));
        const ssize_t got = ::read(fd, content.data(), size_t(content.size()));
        content.resize(std::max<qsizetype>(0, got));
    }
    ::close(fd);
    return content;
}

} // namespace

QString defaultPath()
{
    return QStringLiteral(BW_OFFLINE_USERS_PATH);
}

std::vector<uid_t> read(const QString& path, uid_t owner)
{
    std::vector<uid_t> users;
    for (const QByteArray& line : readTrusted(path, owner).split('\n')) {
        bool ok = false;
        const uint uid = line.trimmed().toUInt(&ok);
        if (ok && std::find(users.begin(), users.end(), uid_t(uid)) == users.end())
            users.push_back(uid_t(uid));
    }
    return users;
}

} // namespace bw::OfflineUsers
