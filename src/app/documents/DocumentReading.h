#pragma once

#include "document/files/MarkdownFile.h"
#include "platform/ContentType.h"
#include "platform/FileError.h"

#include <QString>
#include <QUrl>

namespace bw {

// Reading a document the writer asked to open, refusing what is no document. Every FileError
// thrown here carries a message of two lines: what failed, naming the document, then why.
namespace DocumentReading {

inline constexpr qint64 defaultSizeCap = 64 * 1024 * 1024;

struct Opened {
    MarkdownFile file;
    ContentType type;
};

// The local path of a path or file: URL; throws for any other URL.
QString localPath(const QUrl& url);
// The path with its links resolved, which names an open document; the absolute path of what does
// not exist.
QString canonicalPath(const QString& path);
// Reads the file or TextBundle at the path with the type its name gives; a folder that is no
// TextBundle, a text above the size cap, text that is not UTF-8 and an unreadable item throw.
Opened read(const QString& path, qint64 sizeCap = defaultSizeCap);

// "The document “X” could not be opened." and the reason, as one FileError.
FileError openFailure(const QString& name, const QString& reason, FileError::Code code);

} // namespace DocumentReading
} // namespace bw
