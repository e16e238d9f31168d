/*
 * Keeps a descriptor on a file so that it can be found again after it is renamed, replaced or
 * deleted. locate() compares the item now at the known path with the held one and, when the path
 * is empty, asks the kernel where the held one went.
 */
#include "app/documents/FollowedFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

bool sameItem(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The path the kernel keeps for an open descriptor; empty for an item no longer in any folder.
QString descriptorTarget(int fd)
{
    const QString link = QStringLiteral("/proc/self/fd/%1").arg(fd);
    const QString target = QFileInfo(link).symLinkTarget();
    if (target.isEmpty() || target.endsWith(QLatin1String(" (deleted)")))
        return {};
    return target;
}

// A file manager's deletion moves the item into a trash folder.
bool isInTrash(const QString& path)
{
    return path.contains(QLatin1String("/Trash/files/"));
}

} // namespace

FollowedFile::~FollowedFile()
{
    release();
}

void FollowedFile::hold(const QString& path)
{
    release();
    // O_PATH needs no read permission on the file itself. A failed open leaves -1, which locate()
    // treats as nothing held.
    if (!path.isEmpty())
        m_fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
}

void FollowedFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

FollowedFile::Found FollowedFile::locate(const QString& knownPath) const
{
    struct stat atPath { };
    const bool standing = ::stat(QFile::encodeName(knownPath).constData(), &atPath) == 0;
    struct stat held { };
    // With nothing held only the path can be asked, and a move then looks like a deletion.
    if (m_fd < 0 || ::fstat(m_fd, &held) != 0)
        return {standing ? Whereabouts::inPlace : Whereabouts::deleted, {}};
    // A save that renames a new file over the path brings another inode, hence replaced.
    if (standing)
        return {sameItem(atPath, held) ? Whereabouts::inPlace : Whereabouts::replaced, {}};
    const QString target = held.st_nlink > 0 ? descriptorTarget(m_fd) : QString();
    struct stat atTarget { };
    // The kernel's path counts only while it still leads to the held item.
    if (target.isEmpty() || isInTrash(target) || ::stat(QFile::encodeName(target).constData(), &atTarget) != 0
        || !sameItem(atTarget, held))
        return {Whereabouts::deleted, {}};
    return {Whereabouts::moved, target};
}

} // namespace bw
