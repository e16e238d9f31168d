/*
 * Keeps the deadline of a cut as a small JSON file and provides the whole-file operations that the
 * packet filter's rules file uses as well. write() passes encoded() to writeFile(), and read()
 * passes what readFile() returns to decode(). No folder is remembered between calls, and
 * writeFile() does not create one, so makeDirectory() has to succeed first.
 */
#include "offline-helper/OfflineState.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace bw {

namespace {

// 1 January 2001 00:00:00 UTC, the origin of the record's deadline.
constexpr std::chrono::system_clock::time_point referenceDate{std::chrono::seconds(978307200)};

} // namespace

QByteArray OfflineState::encoded() const
{
    // A deadline 90.5 seconds after the reference date becomes {"deadline":90.5}.
    const std::chrono::duration<double> sinceReference = deadline - referenceDate;
    return QJsonDocument(QJsonObject{{QStringLiteral("deadline"), sinceReference.count()}})
        .toJson(QJsonDocument::Compact);
}

std::optional<OfflineState> OfflineState::decode(QByteArrayView json)
{
    // Text that does not parse gives an empty document, whose missing value fails the number test
    // below, so bad JSON needs no check of its own.
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray());
    const QJsonValue value = document.object().value(QStringLiteral("deadline"));
    // Beyond a few thousand years the date cannot be held; such a record is as good as none.
    if (!value.isDouble() || !(std::abs(value.toDouble()) < 1e11))
        return std::nullopt;
    const std::chrono::duration<double> sinceReference(value.toDouble());
    return OfflineState{
        referenceDate + std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceReference)};
}

std::optional<OfflineError> OfflineState::makeDirectory(const QString& directory)
{
    if (QFileInfo(directory).isDir())
        return std::nullopt;
    const QString parent = QFileInfo(directory).absolutePath();
    // Only the parents are left to mkpath(); the folder itself is made below, where its mode can
    // be set.
    if (!QDir().mkpath(parent))
        return OfflineError::system(QStringLiteral("could not create %1").arg(parent));
    const QByteArray path = QFile::encodeName(directory);
    // EEXIST is accepted because another process may have made the folder since the check above.
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        return OfflineError::system(QStringLiteral("could not create %1: %2").arg(directory, strerror(errno)));
    // The umask must not narrow the folder's mode.
    if (::chmod(path.constData(), 0755) != 0)
        return OfflineError::system(QStringLiteral("could not set the mode of %1: %2").arg(directory, strerror(errno)));
    return std::nullopt;
}

// A missing, unreadable or malformed record all give an empty result, so the caller cannot tell
// them apart.
std::optional<OfflineState> OfflineState::read(const QString& directory)
{
    const auto content = readFile(directory, QString::fromLatin1(fileName));
    return content ? decode(*content) : std::nullopt;
}

std::optional<OfflineError> OfflineState::write(const QString& directory) const
{
    return writeFile(directory, QString::fromLatin1(fileName), encoded());
}

void OfflineState::clear(const QString& directory)
{
    removeFile(directory, QString::fromLatin1(fileName));
}

std::optional<OfflineError> OfflineState::writeFile(
    const QString& directory, const QString& name, const QByteArray& content)
{
    QSaveFile file(QDir(directory).filePath(name));
    // The steps stop at the first failure. QSaveFile writes to a temporary file, so a short write
    // never reaches the commit and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !SaveFile::commit(file))
        return OfflineError::system(QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString()));
    return std::nullopt;
}

std::optional<QByteArray> OfflineState::readFile(const QString& directory, const QString& name)
{
    QFile file(QDir(directory).filePath(name));
    // Empty when the file cannot be opened, for whatever reason; an existing file without content
    // gives an empty array instead.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void OfflineState::removeFile(const QString& directory, const QString& name)
{
    // The result is ignored, so a file that could not be deleted goes unreported.
    QFile::remove(QDir(directory).filePath(name));
}

} // namespace bw
