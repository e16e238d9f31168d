#include "FileWrapper.h"

#include "FileError.h"
#include "StagingNames.h"
#include "UndecodableNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

// Called right after the call that failed, whose errno it keeps.
[[noreturn]] void failWrite(const QString& what, const QString& path, const QString& reason = {})
{
    const int systemError = errno;
    throw FileError(FileError::Code::fileWriteUnknown,
        what + QStringLiteral(": ") + path + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)),
        systemError, path);
}

// Why an item cannot be looked at: missing, or behind a folder that may not be entered or a loop
// of links.
int lookupError(const QString& path)
{
    struct stat status { };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? 0 : errno;
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString siblingName(const QString& path, const QString& purpose)
{
    return StagingNames::next(QFileInfo(path).absolutePath(), purpose);
}

// Writes every byte or fails with the reason of the call that came up short, so that a full disk
// or a quota is reported as such. Buffered writes would report it late or as an unknown error.
void writeAll(QFile& file, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    for (qint64 left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(file.handle(), data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failWrite(QStringLiteral("Cannot write file"), path,
                written < 0 ? systemReason() : QStringLiteral("nothing was written"));
        data += written;
        left -= written;
    }
}

// Some file systems report a full disk or a lost write only here.
void finishFile(QFile& file, const QString& path)
{
    if (::fsync(file.handle()) != 0)
        failWrite(QStringLiteral("Cannot write file to disk"), path, systemReason());
    file.close();
    if (file.error() != QFileDevice::NoError)
        failWrite(QStringLiteral("Cannot close file"), path, file.errorString());
}

void syncFolder(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failWrite(QStringLiteral("Cannot open folder"), path, systemReason());
    // Some file systems cannot sync a folder at all; there is nothing more to do on them.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const QString reason = synced ? QString() : systemReason();
    ::close(fd);
    if (!synced)
        failWrite(QStringLiteral("Cannot write folder to disk"), path, reason);
}

void syncParentFolder(const QString& path)
{
    syncFolder(QFileInfo(path).absolutePath());
}

// Takes over an open descriptor, closing it when the file cannot take it.
bool adopt(QFile& file, int fd)
{
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

// A hard link to exactly the file that was opened and checked, whatever its name is by now.
bool linkOpenFile(int fd, const QString& path)
{
    const QByteArray descriptor = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, descriptor.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW)
        == 0;
}

bool copyUnbuffered(int from, int to, const QString& path)
{
    QByteArray buffer(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(from, buffer.data(), size_t(buffer.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        for (qint64 done = 0; done < count;) {
            const ssize_t written = ::write(to, buffer.constData() + done, size_t(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                failWrite(QStringLiteral("Cannot write file"), path,
                    written < 0 ? systemReason() : QStringLiteral("nothing was written"));
            done += written;
        }
    }
}

// Lets the kernel copy (or share, on file systems that clone) the bytes; falls back to reading
// and writing where it cannot.
bool copyFile(int from, int to, const QString& path)
{
    for (bool copiedAny = false;;) {
        const ssize_t count = ::copy_file_range(from, nullptr, to, nullptr, size_t(64) * kCopyChunk, 0);
        if (count > 0) {
            copiedAny = true;
            continue;
        }
        if (count == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (!copiedAny && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return copyUnbuffered(from, to, path);
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)
            failWrite(QStringLiteral("Cannot write file"), path, systemReason());
        return false;
    }
}

QByteArray readLink(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray destination(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(native.constData(), destination.data(), size_t(destination.size()));
        if (length < 0)
            throw FileError(FileError::Code::fileReadUnknown, QStringLiteral("Cannot read link: ") + path, errno, path);
        if (length < destination.size()) {
            destination.truncate(length);
            return destination;
        }
        destination.resize(destination.size() * 2);
    }
}

// Saving over a link replaces what it points to and keeps the link.
// A link is written through when it names the kind of item being written; a file written where a
// link to a folder stands replaces the link, never the folder elsewhere with everything in it.
QString followedPath(const QString& path, bool folder)
{
    const QFileInfo info(path);
    if (!info.isSymLink() || info.canonicalFilePath().isEmpty() || info.isDir() != folder)
        return path;
    return info.canonicalFilePath();
}

// A file the writer may not write is theirs to unlock, not ours to replace: the new item moves in
// by a rename, which only the folder's permission governs, and would swap it for a writable one.
void refuseReadOnly(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (struct stat status{}; ::lstat(name.constData(), &status) == 0 && !S_ISLNK(status.st_mode)
        && ::access(name.constData(), W_OK) != 0 && errno == EACCES)
        failWrite(QStringLiteral("The item is read-only"), path);
}

void removeTree(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool exchangePaths(const QString& a, const QString& b)
{
    return ::renameat2(
               AT_FDCWD, QFile::encodeName(a).constData(), AT_FDCWD, QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0;
}

bool renamePath(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A member still on disk that the writer may not read, or a folder it may not list, would go with
// the old folder once the new one is swapped in: the save stops instead.
[[noreturn]] void refuseToLose(const QString& member)
{
    throw FileError(FileError::Code::fileWriteUnknown,
        QStringLiteral("“%1” inside it cannot be read, and saving would lose it.").arg(member), 0, member);
}

void carryExtendedAttributes(const QByteArray& source, const QByteArray& target)
{
    const ssize_t size = ::listxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t listed = ::listxattr(source.constData(), names.data(), size_t(names.size()));
    if (listed <= 0)
        return;
    for (const QByteArray& name : names.left(listed).split('\0')) {
        const ssize_t length = name.isEmpty() ? -1 : ::getxattr(source.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t read = ::getxattr(source.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read >= 0)
            ::setxattr(target.constData(), name.constData(), value.constData(), size_t(read), 0);
    }
}

// The replaced file's owner, mode and extended attributes (its access list among them) go to the
// file that replaces it: a save neither opens a private file to others nor closes a shared one.
// What the system refuses the writer (another's ownership) stays as made.
void carryFileAttributes(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat status { };
    if (::stat(source.constData(), &status) != 0)
        return;
    // Another owner, or a group the writer is not in, is not the writer's to give: the new file
    // then keeps the writer's own.
    [[maybe_unused]] const bool given = ::chown(target.constData(), status.st_uid, status.st_gid) == 0
        || ::chown(target.constData(), uid_t(-1), status.st_gid) == 0;
    ::chmod(target.constData(), status.st_mode & 07777);
    carryExtendedAttributes(source, target);
}

bool allNamesValid(const FileWrapper& wrapper)
{
    for (const auto& [name, member] : wrapper.members())
        if (!FileWrapper::isValidMemberName(name) || !allNamesValid(member))
            return false;
    return true;
}

} // namespace

class FileWrapper::SourceFolder {
public:
    explicit SourceFolder(int fd)
        : fd(fd)
    {
        struct stat status { };
        if (::fstat(fd, &status) == 0)
            identity = {quint64(status.st_dev), quint64(status.st_ino)};
    }
    ~SourceFolder() { ::close(fd); }
    SourceFolder(const SourceFolder&) = delete;
    SourceFolder& operator=(const SourceFolder&) = delete;

    const int fd;
    Identity identity;
};

FileWrapper::FileWrapper() = default;

FileWrapper FileWrapper::regularFile(const QByteArray& contents)
{
    FileWrapper wrapper;
    wrapper.m_kind = Kind::regularFile;
    wrapper.m_contents = std::make_shared<const QByteArray>(contents);
    return wrapper;
}

FileWrapper FileWrapper::directory(Members members)
{
    FileWrapper wrapper;
    wrapper.m_kind = Kind::directory;
    wrapper.m_members = std::move(members);
    return wrapper;
}

FileWrapper FileWrapper::withMembers(Members members) const
{
    FileWrapper folder = directory(std::move(members));
    folder.m_fileName = m_fileName;
    folder.m_unlisted = m_unlisted;
    folder.m_unnamed = m_unnamed;
    return folder;
}

FileWrapper FileWrapper::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw FileError(
            FileError::Code::fileReadNoSuchFile, QStringLiteral("No such file: ") + path, lookupError(path), path);
    if (info.isDir()) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            throw FileError(FileError::Code::fileReadUnknown, QStringLiteral("Cannot open folder: ") + path, errno, path);
        FileWrapper wrapper = readFolder(path, std::make_shared<const SourceFolder>(fd), QString());
        wrapper.m_fileName = info.fileName();
        return wrapper;
    }
    FileWrapper wrapper;
    wrapper.m_fileName = info.fileName();
    if (!info.isFile())
        throw FileError(FileError::Code::fileReadUnknown, QStringLiteral("Not a regular file: ") + path);
    wrapper.m_kind = Kind::regularFile;
    wrapper.m_sourcePath = info.absoluteFilePath();
    return wrapper;
}

FileWrapper FileWrapper::readFolder(
    const QString& path, const std::shared_ptr<const SourceFolder>& source, const QString& relative)
{
    FileWrapper wrapper;
    wrapper.m_kind = Kind::directory;
    wrapper.m_fileName = QFileInfo(path).fileName();
    wrapper.m_unlisted = ::access(QFile::encodeName(path).constData(), R_OK | X_OK) != 0;
    // Such a member would be neither read nor written back.
    wrapper.m_unnamed = UndecodableNames::in(path).value(0);
    const auto entries = QDir(path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString inside = relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        wrapper.m_members.emplace(entry.fileName(), readMember(entry, source, inside));
    }
    return wrapper;
}

FileWrapper FileWrapper::readMember(
    const QFileInfo& entry, const std::shared_ptr<const SourceFolder>& source, const QString& relative)
{
    if (!entry.isSymLink()) {
        if (entry.isDir())
            return readFolder(entry.filePath(), source, relative);
        FileWrapper file;
        file.m_fileName = entry.fileName();
        if (!entry.isFile()) {
            file.m_kind = Kind::special;
            return file;
        }
        file.m_kind = Kind::regularFile;
        file.m_sourceFolder = source;
        file.m_sourcePath = relative;
        return file;
    }
    FileWrapper link;
    link.m_kind = Kind::symbolicLink;
    link.m_fileName = entry.fileName();
    link.m_linkDestination = readLink(entry.filePath());
    return link;
}

QByteArray FileWrapper::contents() const
{
    if (m_contents)
        return *m_contents;
    if (m_sourcePath.isEmpty())
        return {};
    QFile file;
    if (!adopt(file, openSource())) {
        throw FileError(
            FileError::Code::fileReadUnknown, QStringLiteral("Cannot read ") + m_sourcePath, errno, m_sourcePath);
    }
    return file.readAll();
}

// Opens the original without following a link that may have taken its place since the folder was
// read, and without blocking on anything that is not a regular file. Answers -1 when it cannot.
int FileWrapper::openSource() const
{
    const int folder = m_sourceFolder ? m_sourceFolder->fd : AT_FDCWD;
    const int fd = ::openat(
        folder, QFile::encodeName(m_sourcePath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void FileWrapper::keepInMemory(qint64 largest)
{
    for (auto& member : m_members)
        member.second.keepInMemory(largest);
    if (!isRegularFile() || m_contents || m_sourcePath.isEmpty())
        return;
    QFile file;
    if (!adopt(file, openSource()) || file.size() > largest)
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    m_contents = std::make_shared<const QByteArray>(bytes);
    m_sourceFolder.reset();
    m_sourcePath.clear();
}

FileWrapper FileWrapper::readablePart(QStringList& leftOut) const
{
    if (!m_unnamed.isEmpty())
        refuseToLose(m_unnamed);
    FileWrapper part = *this;
    part.dropUnreadable(leftOut, QString());
    return part;
}

void FileWrapper::dropUnreadable(QStringList& leftOut, const QString& prefix)
{
    for (auto member = m_members.begin(); member != m_members.end();) {
        FileWrapper& item = member->second;
        const QString path = prefix + member->first;
        if (item.m_unlisted)
            refuseToLose(path);
        if (!item.m_unnamed.isEmpty())
            refuseToLose(path + QLatin1Char('/') + item.m_unnamed);
        item.dropUnreadable(leftOut, path + QLatin1Char('/'));
        if (item.isSpecial()) {
            leftOut << path;
            member = m_members.erase(member);
            continue;
        }
        if (item.isRegularFile() && !item.m_contents && !item.m_sourcePath.isEmpty()) {
            errno = 0;
            const int fd = item.openSource();
            if (fd < 0) {
                if (errno == EACCES || errno == EPERM)
                    refuseToLose(path);
                leftOut << path;
                member = m_members.erase(member);
                continue;
            }
            ::close(fd);
        }
        ++member;
    }
}

bool FileWrapper::isValidMemberName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

void FileWrapper::write(const QString& path, Access access) const
{
    if (!allNamesValid(*this))
        throw FileError(FileError::Code::fileWriteInvalidFileName, QStringLiteral("Invalid member name in ") + path);
    StagingNames::removeAbandonedOnce(QFileInfo(path).absolutePath());
    const QString target = isSymbolicLink() ? path : followedPath(path, isDirectory());
    refuseReadOnly(target);
    if (isDirectory())
        writeFolderAtomically(target, access);
    else
        writeItemAtomically(target, access);
}

void FileWrapper::writeFolderAtomically(const QString& path, Access access) const
{
    const QString staging = siblingName(path, QStringLiteral("saving"));
    std::optional<Identity> replaced;
    if (struct stat status { }; ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode))
        replaced = Identity{quint64(status.st_dev), quint64(status.st_ino)};
    try {
        writeInto(staging, access, replaced);
    } catch (...) {
        removeTree(staging);
        throw;
    }
    if (replaced && access != Access::ownerOnly)
        carryModes(path, staging);
    if (!QFileInfo::exists(path)) {
        if (!renamePath(staging, path)) {
            removeTree(staging);
            failWrite(QStringLiteral("Cannot move the new folder into place"), path);
        }
        syncParentFolder(path);
        return;
    }
    if (exchangePaths(staging, path)) {
        removeTree(staging);
        syncParentFolder(path);
        return;
    }
    // No atomic exchange on this file system: move the old item aside, then the new one in.
    const QString aside = siblingName(path, QStringLiteral("replaced"));
    if (!renamePath(path, aside)) {
        removeTree(staging);
        failWrite(QStringLiteral("Cannot move the old item aside"), path);
    }
    if (!renamePath(staging, path)) {
        renamePath(aside, path);
        removeTree(staging);
        failWrite(QStringLiteral("Cannot move the new folder into place"), path);
    }
    removeTree(aside);
    syncParentFolder(path);
}

// Each folder and file of the new tree keeps the mode of the one it replaces: a private bundle
// stays private.
void FileWrapper::carryModes(const QString& from, const QString& to) const
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    struct stat old { };
    struct stat made { };
    if (::lstat(source.constData(), &old) != 0 || ::lstat(target.constData(), &made) != 0 || S_ISLNK(old.st_mode)
        || (old.st_mode & S_IFMT) != (made.st_mode & S_IFMT))
        return;
    ::chmod(target.constData(), old.st_mode & 07777);
    for (const auto& [name, member] : m_members)
        member.carryModes(QDir(from).filePath(name), QDir(to).filePath(name));
}

void FileWrapper::writeItemAtomically(const QString& path, Access access) const
{
    const QString staging = siblingName(path, QStringLiteral("saving"));
    try {
        writeInto(staging, access, std::nullopt);
    } catch (...) {
        QFile::remove(staging);
        throw;
    }
    const QFileInfo old(path);
    if (old.isDir() && !old.isSymLink()) {
        // Replacing a folder (a bundle saved as a plain file) swaps it out first.
        if (!exchangePaths(staging, path)) {
            QFile::remove(staging);
            failWrite(QStringLiteral("Cannot replace folder"), path);
        }
        removeTree(staging);
        syncParentFolder(path);
        return;
    }
    if (isRegularFile() && old.exists() && access != Access::ownerOnly)
        carryFileAttributes(path, staging);
    if (!renamePath(staging, path)) {
        QFile::remove(staging);
        failWrite(QStringLiteral("Cannot move the new file into place"), path);
    }
    syncParentFolder(path);
}

void FileWrapper::writeInto(const QString& path, Access access, const std::optional<Identity>& replaced) const
{
    switch (m_kind) {
    case Kind::regularFile:
        copyContentsTo(path, access, replaced);
        return;
    case Kind::special:
        failWrite(QStringLiteral("Cannot copy a FIFO, socket or device"), path);
    case Kind::symbolicLink:
        if (::symlink(m_linkDestination.constData(), QFile::encodeName(path).constData()) != 0)
            failWrite(QStringLiteral("Cannot create link"), path, systemReason());
        return;
    case Kind::directory:
        if (::mkdir(QFile::encodeName(path).constData(), access == Access::ownerOnly ? 0700 : 0777) != 0)
            failWrite(QStringLiteral("Cannot create folder"), path);
        for (const auto& [name, member] : m_members)
            member.writeInto(QDir(path).filePath(name), access, replaced);
        syncFolder(path);
        return;
    }
}

void FileWrapper::copyContentsTo(const QString& path, Access access, const std::optional<Identity>& replaced) const
{
    QFile in;
    const bool lazy = !m_contents && !m_sourcePath.isEmpty();
    if (lazy && !adopt(in, openSource()))
        failWrite(QStringLiteral("Cannot read the original of"), m_sourcePath, systemReason());
    // A file of the folder being replaced is shared rather than copied: the old folder stays
    // whole until the swap and goes after it, so nothing else ever sees the two names.
    if (lazy && replaced && m_sourceFolder && m_sourceFolder->identity == *replaced && linkOpenFile(in.handle(), path))
        return;
    // Created with its final mode, so no one can open it while it is still readable to others.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
        access == Access::ownerOnly ? 0600 : 0666);
    if (descriptor < 0)
        failWrite(QStringLiteral("Cannot create file"), path, systemReason());
    QFile out(path);
    if (!out.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        failWrite(QStringLiteral("Cannot create file"), path, out.errorString());
    }
    if (!lazy)
        writeAll(out, m_contents ? *m_contents : QByteArray(), path);
    else if (!copyFile(in.handle(), out.handle(), path))
        failWrite(QStringLiteral("Cannot read the original of"), m_sourcePath, systemReason());
    finishFile(out, path);
}

} // namespace bw
