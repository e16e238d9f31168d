#pragma once

#include "document/files/MediaLimits.h"
#include "editor/media/CopiedMedia.h"
#include "editor/media/MediaFiles.h"
#include "text/TextRange.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace bw {

class BundleAssets;
class MediaSurface;

// Pictures, videos, recordings and PDFs put into a document by paste, drop or the Media command.
// A TextBundle keeps the bytes in its pending media and links "assets/…"; a plain document is
// offered to become a TextBundle, or links the file where it lies. A file is read off the window's
// thread, so that a large video never holds up typing; its link goes in once it has been read.
class MediaInsertion final : public QObject {
public:
    // Reads a media file within the limit and hands what it read back on the window's thread.
    using FileReader
        = std::function<void(const QString& path, qint64 limit, std::function<void(MediaFiles::Read)> done)>;

    // Reads on a worker thread.
    static FileReader workerReader();

    MediaInsertion(MediaSurface& surface, CopiedMedia::Stores stores, MediaLimits limits = {}, FileReader reader = {});

    // Inserts the item at the location (clamped to the text when it goes in), or over the selection
    // without one. A local file given without its bytes is read first. False only without a text
    // view: every other outcome, a refusal too, ends the paste or drop.
    bool insertImage(const QByteArray& data, const QString& ext, const QString& base, std::optional<qsizetype> at,
        const std::optional<QUrl>& source);
    // Links media kept outside the document: the file when given, else the bytes written beside
    // the document.
    void linkMedia(
        const QByteArray& data, const QString& ext, const QString& base, const std::optional<QUrl>& file, TextRange at);
    // The open panel; the chosen file goes in at the start of the selection.
    void insertMedia();
    // Reads the file and inserts it at the location (over the selection without one), or says
    // why it was not. The location follows the edits made while the file is read.
    void insertFile(const QString& path, std::optional<qsizetype> at);

    const MediaLimits& limits() const { return m_limits; }

private:
    // The location is one of the text at the revision.
    void readAndInsert(const QString& path, std::optional<qsizetype> at, quint64 revision);
    // The location of the text at the revision carried through the changes made since; a
    // location inside replaced text goes to the end of its replacement.
    qsizetype followed(qsizetype at, quint64 revision) const;
    void insertBytes(const QByteArray& data, const QString& ext, const QString& base, std::optional<qsizetype> at,
        const std::optional<QUrl>& source);
    void insertIntoBundle(const QUrl& document, BundleAssets& assets, const QByteArray& data, const QString& ext,
        const QString& base, TextRange range, const std::optional<QUrl>& source);
    void refuse(const QString& reason);

    MediaSurface& m_surface;
    CopiedMedia::Stores m_stores;
    MediaLimits m_limits;
    FileReader m_reader;
};

} // namespace bw
