/*
 * Turns a path or URL the writer asked for into a parsed document, or throws a FileError worded
 * for an alert. localPath() reduces a URL to a path; read() then refuses, in this order, what is
 * missing, a folder that is no bundle and a text above the cap, and only then parses. The refusals
 * are all built by openFailure(), so their message can be shown as it stands.
 */
#include "app/documents/DocumentReading.h"

#include "app/documents/FileErrorText.h"
#include "app/startup/AlertText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace bw::DocumentReading {

namespace {

bool isBundlePath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("textbundle"), Qt::CaseInsensitive) == 0;
}

// A bundle's text is one of its "text." members; the largest of them stands for the bundle.
qint64 textSize(const QFileInfo& info)
{
    if (!info.isDir())
        return info.size();
    // A bundle without such a member counts as 0 bytes, so it passes the cap and is left to
    // MarkdownFile::read() to judge. With a text.md of 10 bytes and a text.txt of 300 the result
    // is 300.
    qint64 largest = 0;
    for (const QFileInfo& member : QDir(info.filePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (member.fileName().startsWith(QLatin1String("text."), Qt::CaseInsensitive))
            largest = std::max(largest, member.size());
    }
    return largest;
}

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// An item that does not show may be missing, behind a folder that may not be entered, or behind
// a loop of links: the system says which.
FileError notThere(const QString& path)
{
    struct stat status { };
    // The item can appear between the caller's check and this call; errno means nothing after a
    // stat that succeeds, so ENOENT stands in.
    const int systemError = ::stat(QFile::encodeName(path).constData(), &status) == 0 ? ENOENT : errno;
    return FileError(FileError::Code::fileReadNoSuchFile, QString(), systemError, path);
}

QString inFolder(const QString& path, const QString& reason)
{
    return QStringLiteral("It is in the folder “%1”. %2")
        .arg(AlertText::shown(QDir::toNativeSeparators(QFileInfo(path).absolutePath())), reason);
}

} // namespace

FileError openFailure(const QString& name, const QString& reason, FileError::Code code)
{
    return FileError(
        code, QStringLiteral("The document “%1” could not be opened.\n%2").arg(AlertText::shown(name), reason));
}

QString localPath(const QUrl& url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // A bare path such as /home/me/a.md has no scheme and is taken as it is.
    if (url.scheme().isEmpty() && !url.path().isEmpty())
        return url.path();
    throw openFailure(url.toDisplayString(), QStringLiteral("Only files on this computer can be opened."),
        FileError::Code::fileReadUnknown);
}

QString canonicalPath(const QString& path)
{
    // Qt gives an empty string here when the item does not exist, a dangling link included.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

Opened read(const QString& path, qint64 sizeCap)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        throw openFailure(name, inFolder(path, notThere(path).cause()), FileError::Code::fileReadNoSuchFile);
    if (info.isDir() && !isBundlePath(path))
        throw openFailure(name, QStringLiteral("It is a folder, not a document."), FileError::Code::fileReadCorruptFile);
    // Checked before parsing, so an oversized text is refused without being parsed; a text of
    // exactly the cap passes.
    if (textSize(info) > sizeCap) {
        throw openFailure(name, QStringLiteral("It is larger than %1 MB, more than a document can hold.").arg(megabytes(sizeCap)),
            FileError::Code::fileReadCorruptFile);
    }
    const ContentType type = MarkdownFile::contentTypeForPath(path);
    try {
        return {MarkdownFile::read(path, type), type};
    } catch (const FileError& error) {
        throw openFailure(name, inFolder(path, FileErrorText::reason(error)), error.code());
    }
}

} // namespace bw::DocumentReading
