#pragma once

#include "document/files/MediaLimits.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace bw {

// Which local files one export may read: regular files inside the document's TextBundle, or inside
// the folder of a plain document, once every link on the way is resolved. A document received from
// someone else may link, directly or through a symbolic link in its "assets" folder, to a private
// file, a folder, a FIFO or a device; such a file is never read and is named in leftOut() for the
// writer to be told. A file larger than a document's media may be is left out and named the same
// way: a few sparse gigabytes would otherwise be copied whole into the export. An untitled document
// has no folder, so none of its links to files is read.
class ExportSources final {
public:
    explicit ExportSources(const QUrl& document, qint64 mediaBytes = MediaLimits{}.itemBytes);

    // True for a web link, for a file that may be read, and for a file that does not exist (a
    // media store may still hold its waiting copy); false, and named, for anything else.
    bool admits(const QUrl& url);

    // The refused links, each once and sorted: by their path inside the document's folder, else
    // as absolute paths.
    QStringList leftOut() const;

private:
    bool contains(const QString& path) const;
    void refuse(const QString& path);

    // Resolved, without a trailing "/"; empty for an untitled document.
    QString m_root;
    // As the links name it, for naming what was left out.
    QString m_shownRoot;
    qint64 m_mediaBytes;
    QSet<QString> m_leftOut;
};

} // namespace bw
