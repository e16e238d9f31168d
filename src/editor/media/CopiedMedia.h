#pragma once

#include "document/files/MediaLimits.h"
#include "text/TextRange.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bw {

class BundleAssets;
class ImageStore;
class MediaStore;

// Media that travel with copied text: copying from a TextBundle puts the bytes of every linked
// asset on the clipboard, and pasting into another document stores them there (or links them
// where they lie) and rewrites the links to match.
//
// A payload is a map: "media" maps each link destination as written ("assets/…") to the file's
// bytes, and "source", when the copied document has a file, is its absolute path. Both the
// document's links and the clipboard come from anyone, so every name must be one plain file name
// inside its own bundle's assets folder, and every payload keeps within the limits.
namespace CopiedMedia {

// The clipboard format of the payload.
inline const QString mediaType = QStringLiteral("com.osterlaine.brellonwick.media");

// Each link's destination in the text, with its range.
std::vector<std::pair<TextRange, QString>> destinations(const QString& text);

// The payload for copied text: the bytes of its "assets/" links, from the pending media or the
// bundle's assets folder. None when no link gives any.
std::optional<QVariantMap> gather(const QString& text, const std::optional<QUrl>& document,
    const std::map<QString, QByteArray>& waiting, const MediaLimits& limits = {});

// The stores that learn of media pasted into a bundle before it is saved.
struct Stores {
    ImageStore& pictures;
    MediaStore& media;
};

// The pasted text with its links rewritten for the target document, after storing the media in
// its pending media or writing them beside it. None when nothing changes: the ordinary paste runs.
std::optional<QString> place(const QString& text, const QVariantMap& payload, const std::optional<QUrl>& target,
    const std::shared_ptr<BundleAssets>& assets, const Stores& stores, const MediaLimits& limits = {});

// The payload as the clipboard carries it (CBOR), and back. Reading takes only what the limits
// allow, entry by entry: each length is checked before its bytes are copied, and an entry too
// large or past the count is passed over unread.
QByteArray encode(const QVariantMap& payload);
std::optional<QVariantMap> decode(const QByteArray& data, const MediaLimits& limits = {});

} // namespace CopiedMedia
} // namespace bw
