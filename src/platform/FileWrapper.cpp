#include "FileWrapper.h"

#include "FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

[[noreturn]] void failWrite(const QString& what, const QString& path)
{
    throw FileError(FileError::Code::fileWriteUnknown, what + QStringLiteral(": ") + path);
}

QString siblingName(const QString& path, const QString& purpose)
{
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.%3")
            .arg(info.fileName(), QString::number(QRandomGenerator::global()->generate64(), 36), purpose));
}

void syncFile(QFileDevice& file)
{
    file.flush();
    ::fsync(file.handle());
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

bool allNamesValid(const FileWrapper& wrapper)
{
    for (const auto& [name, member] : wrapper.members())
        if (!FileWrapper::isValidMemberName(name) || !allNamesValid(member))
            return false;
    return true;
}

} // namespace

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

FileWrapper FileWrapper::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw FileError(FileError::Code::fileReadNoSuchFile, QStringLiteral("No such file: ") + path);
    FileWrapper wrapper;
    wrapper.m_fileName = info.fileName();
    if (info.isDir()) {
        wrapper.m_kind = Kind::directory;
        const QDir dir(path);
        const auto entries
            = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // A linked folder could lead back into itself; linked files are read through.
            if (entry.isSymLink() && entry.isDir())
                continue;
            wrapper.m_members.emplace(entry.fileName(), read(entry.filePath()));
        }
        return wrapper;
    }
    if (!info.isFile())
        throw FileError(FileError::Code::fileReadUnknown, QStringLiteral("Not a regular file: ") + path);
    wrapper.m_kind = Kind::regularFile;
    wrapper.m_sourcePath = info.absoluteFilePath();
    return wrapper;
}

QByteArray FileWrapper::contents() const
{
    if (m_contents)
        return *m_contents;
    if (m_sourcePath.isEmpty())
        return {};
    QFile file(m_sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Code::fileReadUnknown, QStringLiteral("Cannot read ") + m_sourcePath);
    return file.readAll();
}

bool FileWrapper::isValidMemberName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

void FileWrapper::write(const QString& path) const
{
    if (!allNamesValid(*this))
        throw FileError(FileError::Code::fileWriteInvalidFileName, QStringLiteral("Invalid member name in ") + path);
    if (isRegularFile()) {
        writeFileAtomically(path, *this);
        return;
    }
    const QString staging = siblingName(path, QStringLiteral("saving"));
    try {
        writeInto(staging);
    } catch (...) {
        removeTree(staging);
        throw;
    }
    if (!QFileInfo::exists(path)) {
        if (!renamePath(staging, path)) {
            removeTree(staging);
            failWrite(QStringLiteral("Cannot move the new folder into place"), path);
        }
        return;
    }
    if (exchangePaths(staging, path)) {
        removeTree(staging);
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
}

void FileWrapper::writeInto(const QString& path) const
{
    if (isRegularFile()) {
        copyContentsTo(path);
        return;
    }
    if (!QDir().mkdir(path))
        failWrite(QStringLiteral("Cannot create folder"), path);
    for (const auto& [name, member] : m_members)
        member.writeInto(QDir(path).filePath(name));
}

void FileWrapper::copyContentsTo(const QString& path) const
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        failWrite(QStringLiteral("Cannot create file"), path);
    if (m_contents || m_sourcePath.isEmpty()) {
        const QByteArray bytes = m_contents ? *m_contents : QByteArray();
        if (out.write(bytes) != bytes.size())
            failWrite(QStringLiteral("Cannot write file"), path);
    } else {
        QFile in(m_sourcePath);
        if (!in.open(QIODevice::ReadOnly))
            failWrite(QStringLiteral("Cannot read the original of"), path);
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(kCopyChunk);
            if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
                failWrite(QStringLiteral("Cannot read the original of"), path);
            if (out.write(chunk) != chunk.size())
                failWrite(QStringLiteral("Cannot write file"), path);
        }
    }
    syncFile(out);
}

void FileWrapper::writeFileAtomically(const QString& requestedPath, const FileWrapper& file)
{
    // Saving through a link writes the file it points to, keeping the link.
    const QFileInfo requested(requestedPath);
    const QString path = requested.isSymLink() && !requested.canonicalFilePath().isEmpty()
        ? requested.canonicalFilePath()
        : requestedPath;
    const QString staging = siblingName(path, QStringLiteral("saving"));
    try {
        file.copyContentsTo(staging);
    } catch (...) {
        QFile::remove(staging);
        throw;
    }
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
        // Replacing a folder (a bundle saved as a plain file) swaps it out first.
        if (!exchangePaths(staging, path)) {
            QFile::remove(staging);
            failWrite(QStringLiteral("Cannot replace folder"), path);
        }
        removeTree(staging);
        return;
    }
    if (QFileInfo::exists(path))
        QFile::setPermissions(staging, QFile::permissions(path));
    if (!renamePath(staging, path)) {
        QFile::remove(staging);
        failWrite(QStringLiteral("Cannot move the new file into place"), path);
    }
}

} // namespace bw
