#include "rendering/PictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace bw {

namespace {

constexpr qreal inchesPerMeter = 0.0254;

// QImage gives pictures without a stated resolution the screen's default, which cannot be told
// from a file that states that same resolution; both count as unstated and draw at 72 dpi.
int unstatedDotsPerMeter()
{
    static const int value = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    return value;
}

qreal pointsFor(int pixels, int dotsPerMeter)
{
    if (dotsPerMeter <= 0 || dotsPerMeter == unstatedDotsPerMeter())
        return pixels;
    // Meters hold whole dots only; files state whole dots per inch.
    const int dotsPerInch = qRound(dotsPerMeter * inchesPerMeter);
    return dotsPerInch > 0 ? pixels * 72.0 / dotsPerInch : pixels;
}

bool fitsAllocationLimit(QSize size)
{
    return !size.isValid() || qint64(size.width()) * size.height() * 4 <= PictureDecoder::maximumDecodedBytes;
}

std::optional<DecodedPicture> read(QImageReader& reader)
{
    if (!reader.canRead() || !fitsAllocationLimit(reader.size()))
        return std::nullopt;
    const int frames = std::max(reader.imageCount(), 1);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const QSizeF size(
        pointsFor(image.width(), image.dotsPerMeterX()), pointsFor(image.height(), image.dotsPerMeterY()));
    return DecodedPicture{Picture{std::move(image), size}, frames};
}

} // namespace

std::optional<DecodedPicture> PictureDecoder::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader);
}

std::optional<DecodedPicture> PictureDecoder::decodeFile(const QString& path)
{
    QImageReader reader(path);
    return read(reader);
}

int PictureDecoder::frameCount(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return 0;
    return std::max(reader.imageCount(), 1);
}

} // namespace bw
