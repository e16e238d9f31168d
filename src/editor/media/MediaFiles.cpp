/*
 * Reads and writes media files under a size limit and settles which file an asset name stands for.
 * read and refusal open files the same way and compare the same size, so an early check and the
 * later read give the same reasons. readAsset passes the path found by assetFile on to read, while
 * writeBeside tries numbered names until one can be created. Failures come back as sentences ready
 * to be shown.
 */
#include "editor/media/MediaFiles.h"

#include "document/files/BundleAssets.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bw::MediaFiles {

namespace {

// Enough for any folder a writer keeps media in; past it something else is wrong.
constexpr int maximumCandidates = 10000;

// Numbering starts at 2: number 1 leaves the base as it is, and number 2 adds " 2" to it.
QString candidateName(const QString& base, const QString& ext, int number)
{
    return BundleAssets::fittedName(base, number < 2 ? QString() : QLatin1Char(' ') + QString::number(number), ext);
}

QString tooLarge(const QString& name, qint64 limit)
{
    return QStringLiteral("“%1” is larger than the %2 a media file may have.").arg(name, limitText(limit));
}

bool writeWhole(QFile& file, const QByteArray& bytes)
{
    // write() may only fill a buffer, so a full disk can show first in the flush.
    return file.write(bytes) == bytes.size() && file.flush();
}

QString notRegular(const QString& name)
{
    return QStringLiteral("“%1” is not a regular file that can be read.").arg(name);
}

} // namespace

Read read(const QString& path, qint64 limit)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!RegularFile::open(file))
        return {std::nullopt, notRegular(name)};
    // A file already known to be too large is not read at all.
    if (file.size() > limit)
        return {std::nullopt, tooLarge(name, limit)};
    // The file may grow while it is read: one byte past the limit tells.
    QByteArray bytes = file.read(limit + 1);
    // An error can leave the array empty, just as an empty file does; only error() tells the two
    // apart.
    if (file.error() != QFileDevice::NoError)
        return {std::nullopt, QStringLiteral("“%1” could not be read: %2").arg(name, file.errorString())};
    if (bytes.size() > limit)
        return {std::nullopt, tooLarge(name, limit)};
    return {std::move(bytes), {}};
}

std::optional<QString> refusal(const QString& path, qint64 limit)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!RegularFile::open(file))
        return notRegular(name);
    if (file.size() > limit)
        return tooLarge(name, limit);
    return std::nullopt;
}

bool isBundle(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("textbundle"), Qt::CaseInsensitive) == 0;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool isPlainExtension(const QString& extension)
{
    return !extension.isEmpty()
        && std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

std::optional<QString> assetFile(const QString& bundlePath, const QString& name)
{
    if (!isPlainName(name) || !isPlainExtension(QFileInfo(name).suffix()))
        return std::nullopt;
    // The folder is made canonical so that it can be compared with the canonical path of the file
    // below. A missing folder gives an empty path.
    const QString folder = QFileInfo(QDir(bundlePath).filePath(QStringLiteral("assets"))).canonicalFilePath();
    if (folder.isEmpty())
        return std::nullopt;
    const QFileInfo resolved(QFileInfo(QDir(folder).filePath(name)).canonicalFilePath());
    // Comparing the parent folder catches links that lead elsewhere: an "a.png" that links to
    // "/tmp/b.png" has the parent "/tmp" and is turned down.
    if (resolved.filePath().isEmpty() || resolved.absolutePath() != folder || !resolved.isFile())
        return std::nullopt;
    return resolved.filePath();
}

std::optional<QByteArray> readAsset(const QString& bundlePath, const QString& name, qint64 limit)
{
    const auto file = assetFile(bundlePath, name);
    // The reason for a failed read is dropped here; callers learn only that there are no bytes.
    return file ? read(*file, limit).bytes : std::nullopt;
}

std::optional<QString> writeBeside(
    const QString& folder, const QString& base, const QString& ext, const QByteArray& bytes, QString* failure)
{
    // A base of which fileBase leaves nothing still needs a name.
    const QString stem
        = BundleAssets::fileBase(base).isEmpty() ? QStringLiteral("image") : BundleAssets::fileBase(base);
    const QDir dir(folder);
    for (int number = 1; number <= maximumCandidates; ++number) {
        const QString path = dir.filePath(candidateName(stem, ext, number));
        QFile file(path);
        // Created here or not at all: a file that appeared since the last look is never replaced.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Opening fails for a taken name as well as for a folder that cannot be written, and
            // only the first is worth another number. exists() follows links and answers false for
            // one that leads nowhere, so the link itself is asked about too.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            if (failure)
                *failure = QStringLiteral("“%1” could not be created: %2").arg(path, file.errorString());
            return std::nullopt;
        }
        if (writeWhole(file, bytes)) {
            // Closing can still bring up an error, so the path is answered only after it.
            file.close();
            if (file.error() == QFileDevice::NoError)
                return path;
        }
        if (failure)
            *failure = QStringLiteral("“%1” could not be written: %2").arg(path, file.errorString());
        file.close();
        // Opening with NewOnly succeeded, so the file removed is the one created here.
        file.remove();
        return std::nullopt;
    }
    if (failure)
        *failure = QStringLiteral("Every name for “%1.%2” in “%3” is taken.").arg(stem, ext, folder);
    return std::nullopt;
}

QString limitText(qint64 bytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    if (bytes < megabyte)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Whole megabytes, rounded down: 1572864 bytes read as "1 MB".
    return QStringLiteral("%1 MB").arg(bytes / megabyte);
}

} // namespace bw::MediaFiles
