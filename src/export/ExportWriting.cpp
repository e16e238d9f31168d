#include "export/ExportWriting.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw {

namespace {

constexpr qint64 chunkBytes = qint64(1) << 20;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Qt answers a write that stopped short without any reason ("Unknown error"). errno is cleared
// before the write, so no earlier failure is taken for the write's.
QString reasonOf(const QFileDevice& file, int systemError)
{
    return ExportWriting::reasonFor(systemError,
        file.error() != QFileDevice::NoError
            ? file.errorString()
            : QCoreApplication::translate("ExportWriting", "Not all of it could be written."));
}

// Every byte, written out of Qt's buffer too: a failure that only the flush meets would
// otherwise go unnoticed by a QSaveFile, whose commit then puts a short file in place.
void writeAll(QFileDevice& file, const QByteArray& bytes, const QString& path)
{
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw ExportWriting::writeError(path, reasonOf(file, errno));
}

// Removes the new file unless the write it belongs to finished.
class NewFile final {
public:
    explicit NewFile(const QString& path)
        : m_file(path)
    {
    }
    ~NewFile()
    {
        if (!m_done && m_file.isOpen())
            m_file.remove();
    }
    QFile& file() { return m_file; }
    void finish() { m_done = true; }

private:
    QFile m_file;
    bool m_done = false;
};

void openNew(NewFile& target)
{
    if (!target.file().open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ExportWriting::writeError(target.file().fileName(), target.file().errorString());
}

void close(NewFile& target)
{
    if (!target.file().flush() || target.file().error() != QFileDevice::NoError)
        throw ExportWriting::writeError(target.file().fileName(), target.file().errorString());
    target.file().close();
    target.finish();
}

// Copies the bytes from `from` up to `to` of the input to the same place in the output, through
// the page cache; false with errno set on failure. A file that shrank meanwhile ends the copy.
bool readWriteRange(int input, int output, off_t from, off_t to)
{
    QByteArray buffer(chunkBytes, Qt::Uninitialized);
    while (from < to) {
        const ssize_t read = ::pread(input, buffer.data(), size_t(std::min<off_t>(chunkBytes, to - from)), from);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            return read == 0;
        for (ssize_t written = 0; written < read;) {
            const ssize_t step = ::pwrite(output, buffer.constData() + written, size_t(read - written), from + written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                return false;
            written += step;
        }
        from += read;
    }
    return true;
}

// The same range copied inside the kernel, which may share the blocks instead; file systems and
// kernels that cannot fall back to reading and writing.
bool copyRange(int input, int output, off_t from, off_t to)
{
    off_t in = from;
    off_t out = from;
    while (in < to) {
        const ssize_t copied = ::copy_file_range(input, &in, output, &out, size_t(to - in), 0);
        if (copied > 0)
            continue;
        if (copied == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)
            return readWriteRange(input, output, in, to);
        return false;
    }
    return true;
}

// Copies only the data of the input, so that its holes stay holes in the output; where the file
// system cannot tell data from holes the whole file is data.
bool copyKeepingHoles(int input, int output)
{
    struct stat status;
    if (::fstat(input, &status) != 0)
        return false;
    const off_t size = status.st_size;
    for (off_t at = 0; at < size;) {
        const off_t data = ::lseek(input, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;
        const bool mapped = data >= 0;
        const off_t start = mapped ? data : at;
        const off_t hole = mapped ? ::lseek(input, start, SEEK_HOLE) : size;
        const off_t end = std::min(hole < 0 ? size : hole, size);
        if (!copyRange(input, output, start, end))
            return false;
        at = end;
    }
    // A hole at the end has no data to copy; the length makes it.
    return ::ftruncate(output, size) == 0;
}

} // namespace

FileError ExportWriting::writeError(const QString& path, const QString& reason)
{
    return FileError(FileError::Code::fileWriteUnknown,
        QCoreApplication::translate("ExportWriting", "“%1” could not be written. %2")
            .arg(QFileInfo(path).fileName(), reason));
}

QString ExportWriting::reasonFor(int systemError, const QString& given)
{
    if (systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
        return FileError(FileError::Code::fileWriteUnknown, QString(), systemError).cause();
    return given;
}

void ExportWriting::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(path, file.errorString());
    writeAll(file, bytes, path);
    if (!file.commit())
        throw writeError(path, file.errorString());
}

void ExportWriting::writeNew(const QString& path, const QByteArray& bytes)
{
    NewFile target(path);
    openNew(target);
    writeAll(target.file(), bytes, path);
    close(target);
}

void ExportWriting::copyNew(const QString& source, const QString& target, RegularFile::Links links)
{
    QFile input(source);
    if (!RegularFile::open(input, links))
        throw writeError(target,
            QCoreApplication::translate("ExportWriting", "“%1” is not a file that can be copied.")
                .arg(QFileInfo(source).fileName()));
    NewFile output(target);
    openNew(output);
    if (!copyKeepingHoles(input.handle(), output.file().handle()))
        throw writeError(target, systemReason());
    close(output);
}

bool ExportWriting::sameContents(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!RegularFile::open(a, RegularFile::Links::refuse) || !RegularFile::open(b, RegularFile::Links::refuse)
        || a.size() != b.size())
        return false;
    while (true) {
        const QByteArray left = a.read(chunkBytes);
        const QByteArray right = b.read(chunkBytes);
        if (left != right || a.error() != QFileDevice::NoError || b.error() != QFileDevice::NoError)
            return false;
        if (left.isEmpty())
            return true;
    }
}

bool ExportWriting::occupied(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

void ExportWriting::makeFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0)
        throw writeError(path, systemReason());
}

} // namespace bw
