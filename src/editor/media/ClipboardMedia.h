#pragma once

#include "editor/media/CopiedMedia.h"
#include "document/files/MediaLimits.h"
#include "editor/media/PastedPicture.h"

#include <QString>
#include <QVariantMap>

#include <optional>

class QMimeData;

namespace bw {

// What the clipboard and drops carry besides plain text: media files and picture data, and the
// media payload that copied Markdown takes along to another document.
namespace ClipboardMedia {

// The private type of the payload, encoded as CBOR.
inline const QString& mediaType = CopiedMedia::mediaType;
// A pasted or dropped file larger than a document takes is refused rather than read into memory.
constexpr qint64 maximumItemBytes = MediaLimits{}.itemBytes;

struct Found {
    std::optional<PastedPicture> picture;
    // Why a media file was refused (too large, not a regular file): nothing is inserted.
    std::optional<QString> refusal;
};

// The first local media file of the URLs (a picture, audiovisual content or a PDF), unread: its
// source without bytes; else nothing when there is any text; else GIF data, PNG data or an image
// encoded as PNG.
Found image(const QMimeData& data);

// The plain text the data carries itself: Qt would otherwise answer a file list as text.
QString plainText(const QMimeData& data);

void writePayload(QMimeData& data, const QVariantMap& payload);
// The payload as copied media decode it: within the limits, or nothing.
std::optional<QVariantMap> payload(const QMimeData& data, const MediaLimits& limits = {});

} // namespace ClipboardMedia
} // namespace bw
