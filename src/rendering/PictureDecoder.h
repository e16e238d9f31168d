#pragma once

#include "rendering/Picture.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class QImageReader;

namespace bw {

// What a picture file's header states, read without decoding its pixels.
struct PictureHeader {
    // As QImageReader names it, decided by the bytes alone: "png", "jpeg", "gif", …
    QByteArray format;
    QSize pixels;
    // Dots per inch across; 0 when the file states none.
    qreal dotsPerInchX = 0;
};

struct DecodedPicture {
    Picture picture;
    // 1 for a still picture.
    int frameCount = 1;
};

// Pictures decoded with QImageReader. Sizes in points follow the file's resolution (72 dpi when
// it states none), and a picture whose decoded pixels would exceed the allocation limit is
// refused before anything is allocated.
namespace PictureDecoder {

inline constexpr qint64 maximumDecodedBytes = qint64(256) * 1024 * 1024;

// Whether frames of that many pixels may be decoded; an unknown size is let through to the reader.
bool fitsAllocationLimit(QSize pixels);
std::optional<DecodedPicture> decode(const QByteArray& bytes);
// Nothing for a path that names no regular file: a FIFO or a device would block or never end. A
// picture of more pixels than the budget (when there is one) is decoded scaled down to it, with
// its proportions and its size in points.
std::optional<DecodedPicture> decodeFile(const QString& path, qint64 pixelBudget = 0);
// The format by content, never by a file name, with the pixel size and the resolution a PNG's
// pHYs chunk or a JPEG's JFIF segment states. Nothing when the bytes are no picture.
std::optional<PictureHeader> header(const QByteArray& bytes);
// Frames the bytes hold: 0 when they are no picture.
int frameCount(const QByteArray& bytes);

} // namespace PictureDecoder
} // namespace bw
