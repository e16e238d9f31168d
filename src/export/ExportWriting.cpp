#include "export/ExportWriting.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bw {

namespace {

constexpr qint64 chunkBytes = qint64(1) << 20;

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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

} // namespace

FileError ExportWriting::writeError(const QString& path, const QString& reason)
{
    return FileError(FileError::Code::fileWriteUnknown,
        QCoreApplication::translate("ExportWriting", "“%1” could not be written. %2")
            .arg(QFileInfo(path).fileName(), reason));
}

void ExportWriting::writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw writeError(path, file.errorString());
}

void ExportWriting::writeNew(const QString& path, const QByteArray& bytes)
{
    NewFile target(path);
    openNew(target);
    if (target.file().write(bytes) != bytes.size())
        throw writeError(path, target.file().errorString());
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
    QByteArray chunk;
    while (!(chunk = input.read(chunkBytes)).isEmpty()) {
        if (output.file().write(chunk) != chunk.size())
            throw writeError(target, output.file().errorString());
    }
    if (input.error() != QFileDevice::NoError)
        throw writeError(target, input.errorString());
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
