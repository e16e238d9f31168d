#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace bw {

// The file reads and writes of media insertion and copied media. Names and paths come from
// documents, the clipboard and drops, that is from anyone: reads take regular files only (a FIFO
// or a device would block or never end), assets are looked up only inside their own bundle's
// assets folder, and writes never replace a file.
namespace MediaFiles {

// The bytes of a file, or the reason it was not read.
struct Read {
    std::optional<QByteArray> bytes;
    QString failure;
};

// Reads the regular file at the path (a symbolic link is followed) when it holds at most limit
// bytes.
Read read(const QString& path, qint64 limit);
// Why read() would refuse the file as it is now, without reading it: nothing when it may be read.
std::optional<QString> refusal(const QString& path, qint64 limit);

// A TextBundle is known by its path alone: the extension "textbundle" in any letter case.
bool isBundle(const QString& path);

// One plain file name: not empty, no "/", "\" or NUL, not "." or "..".
bool isPlainName(const QString& name);
// Letters and digits only, at least one.
bool isPlainExtension(const QString& extension);

// The file that the name names in the bundle's assets folder: a plain name with a plain
// extension, resolving (symbolic links followed) to a regular file directly inside that folder.
std::optional<QString> assetFile(const QString& bundlePath, const QString& name);

// The asset's bytes by the rules of assetFile() and read().
std::optional<QByteArray> readAsset(const QString& bundlePath, const QString& name, qint64 limit);

// Writes the bytes to a new file "<base>.<ext>" in the folder, or "<base> 2.<ext>", "<base> 3.<ext>", …
// when a name is taken, even by a file made at the last moment. Answers the file's path, or the
// reason in failure; a failed write leaves no partial file behind.
std::optional<QString> writeBeside(const QString& folder, const QString& base, const QString& ext,
    const QByteArray& bytes, QString* failure = nullptr);

// A size limit as the alerts name it: "256 MB", or bytes below a megabyte.
QString limitText(qint64 bytes);

} // namespace MediaFiles
} // namespace bw
