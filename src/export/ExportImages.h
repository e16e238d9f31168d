#pragma once

#include "export/ExportStores.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace bw {

// The image bytes an exported file carries for a formula, a picture link or a media link. No
// answer on any failure: the writer then keeps its plain tag or media mark.
namespace ExportImages {

struct Picture {
    // PNG, or a picture file's own bytes when they are PNG, JPEG or GIF.
    QByteArray data;
    QString mime;
    // Without the dot.
    QString ext;
    // The size the picture is shown at, in points.
    QSizeF size;
    // The data are a picture file's own bytes, unchanged.
    bool original = false;

    friend bool operator==(const Picture&, const Picture&) = default;
};

struct Formula {
    Picture picture;
    // How far the formula reaches below the baseline, in points.
    qreal descent = 0;
};

// Files larger than this are never read: a link may name a huge file or an endless one.
inline constexpr qint64 maximumFileBytes = qint64(100) * 1024 * 1024;
// A PDF page's still is drawn at twice its size unless its longer side would pass this.
inline constexpr int maximumStillSide = 1600;

std::optional<QByteArray> png(const QImage& image);

// Rendered at twice the font size and shown at half, so the PNG holds at least 2 pixels a point.
std::optional<Formula> formula(ExportStores& stores, const QString& latex, bool display, qreal fontSize);

// A file by the format its bytes really hold, its size from its stated horizontal resolution (72
// dpi when none). PNG, JPEG and GIF pass through unchanged and undecoded; anything else becomes
// PNG. Only regular files of at most maximumFileBytes are read; a missing file, a web picture or
// an internal image comes from the picture store, once it has it.
std::optional<Picture> picture(ExportStores& stores, const QUrl& url);

// The still of a media link: a PDF's first page, a video's frame at half a second, nothing for
// sound; any other link is a picture. A missing file plays from the media store's waiting copy.
std::optional<Picture> still(ExportStores& stores, const QUrl& url);

// The still of a video or PDF link as an image to draw, for a canvas without live views; nothing
// for sound or any other link (pictures are drawn from the picture store).
std::optional<QImage> stillImage(ExportStores& stores, const QUrl& url);

} // namespace ExportImages
} // namespace bw
