#include "rendering/PictureDecoder.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cmath>

namespace bw {

namespace {

constexpr qreal inchesPerMeter = 0.0254;

// Dots per meter, across and down.
struct Resolution {
    qint64 x = 0;
    qint64 y = 0;
};

// A PNG states its resolution in a pHYs chunk before its image data.
std::optional<Resolution> pngResolution(QIODevice& device)
{
    if (device.read(8) != QByteArrayLiteral("\x89PNG\r\n\x1a\n"))
        return std::nullopt;
    while (true) {
        const QByteArray header = device.read(8);
        if (header.size() < 8)
            return std::nullopt;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4);
        if (type == "IDAT" || type == "IEND")
            return std::nullopt;
        if (type == "pHYs" && length == 9) {
            const QByteArray data = device.read(9);
            const bool perMeter = data.size() == 9 && data[8] == 1;
            if (!perMeter)
                return std::nullopt;
            return Resolution{qFromBigEndian<quint32>(data.constData()), qFromBigEndian<quint32>(data.constData() + 4)};
        }
        if (!device.seek(device.pos() + qint64(length) + 4))
            return std::nullopt;
    }
}

// A JPEG states its resolution in the JFIF segment right after the start of image.
std::optional<Resolution> jpegResolution(const QByteArray& bytes)
{
    constexpr qsizetype jfifStart = 2;
    if (bytes.size() < jfifStart + 16 || quint8(bytes[jfifStart]) != 0xFF || quint8(bytes[jfifStart + 1]) != 0xE0
        || bytes.mid(jfifStart + 4, 5) != QByteArrayLiteral("JFIF\0"))
        return std::nullopt;
    const char* fields = bytes.constData() + jfifStart + 11;
    const quint8 unit = quint8(fields[0]);
    const qreal dotsPerUnitX = qFromBigEndian<quint16>(fields + 1);
    const qreal dotsPerUnitY = qFromBigEndian<quint16>(fields + 3);
    // Unit 0 states only the pixels' aspect.
    const qreal metersPerUnit = unit == 1 ? inchesPerMeter : unit == 2 ? 0.01 : 0;
    if (metersPerUnit == 0)
        return std::nullopt;
    return Resolution{qRound64(dotsPerUnitX / metersPerUnit), qRound64(dotsPerUnitY / metersPerUnit)};
}

// Other formats: QImage gives a picture without a stated resolution the screen's default, which
// cannot be told from a file that states that same resolution; both count as unstated.
std::optional<Resolution> imageResolution(const QImage& image)
{
    static const int unstated = QImage(1, 1, QImage::Format_ARGB32).dotsPerMeterX();
    if (image.dotsPerMeterX() == unstated && image.dotsPerMeterY() == unstated)
        return std::nullopt;
    return Resolution{image.dotsPerMeterX(), image.dotsPerMeterY()};
}

// Without a stated resolution a pixel is a point (72 dpi).
qreal pointsFor(qreal pixels, qint64 dotsPerMeter)
{
    // Meters hold whole dots only; files mean whole dots per inch.
    const qint64 dotsPerInch = qRound64(dotsPerMeter * inchesPerMeter);
    return dotsPerInch > 0 ? pixels * 72.0 / dotsPerInch : pixels;
}

// How much a picture of those pixels shrinks to hold no more than the budget (0: no budget).
qreal shrinkFor(QSize pixels, qint64 pixelBudget)
{
    const qreal count = qreal(pixels.width()) * pixels.height();
    if (pixelBudget <= 0 || !pixels.isValid() || count <= qreal(pixelBudget))
        return 1;
    return std::sqrt(qreal(pixelBudget) / count);
}

// The device is read again from its start for the PNG resolution. The format hint, when given,
// is tried before the content is inspected.
std::optional<DecodedPicture> read(QIODevice& device, const QByteArray& formatHint = {}, qint64 pixelBudget = 0)
{
    QImageReader reader(&device, formatHint);
    if (!reader.canRead() || !PictureDecoder::fitsAllocationLimit(reader.size()))
        return std::nullopt;
    const bool isPng = reader.format() == "png";
    const int frames = std::max(reader.imageCount(), 1);
    const QSize original = reader.size();
    const qreal shrink = shrinkFor(original, pixelBudget);
    if (shrink < 1)
        reader.setScaledSize(
            QSize(std::max(1, qFloor(original.width() * shrink)), std::max(1, qFloor(original.height() * shrink))));
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // The size in points is the file's own, however few pixels were decoded (turned as the
    // picture was, when its orientation turned it).
    const bool turned = shrink < 1 && (image.width() > image.height()) != (original.width() > original.height());
    const QSizeF pixels = shrink == 1 ? QSizeF(image.size()) : QSizeF(turned ? original.transposed() : original);
    const std::optional<Resolution> resolution
        = !isPng ? imageResolution(image) : device.seek(0) ? pngResolution(device) : std::nullopt;
    const QSizeF size = resolution
        ? QSizeF(pointsFor(pixels.width(), resolution->x), pointsFor(pixels.height(), resolution->y))
        : pixels;
    return DecodedPicture{Picture{std::move(image), size}, frames};
}

} // namespace

bool PictureDecoder::fitsAllocationLimit(QSize pixels)
{
    return !pixels.isValid() || qint64(pixels.width()) * pixels.height() * 4 <= maximumDecodedBytes;
}

std::optional<DecodedPicture> PictureDecoder::decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return read(buffer);
}

// One descriptor serves both reads, so that the path cannot be swapped between two opens.
std::optional<DecodedPicture> PictureDecoder::decodeFile(const QString& path, qint64 pixelBudget)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    // A file opened from its descriptor has lost its name, whose suffix a reader takes as a hint.
    return read(file, QFileInfo(path).suffix().toLower().toLatin1(), pixelBudget);
}

std::optional<PictureHeader> PictureDecoder::header(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize pixels = reader.size();
    if (!reader.canRead() || !pixels.isValid() || pixels.isEmpty())
        return std::nullopt;
    const QByteArray format = reader.format();
    std::optional<Resolution> resolution;
    if (format == "png" && buffer.seek(0))
        resolution = pngResolution(buffer);
    else if (format == "jpeg")
        resolution = jpegResolution(bytes);
    const qreal dotsPerInch = resolution ? qRound64(resolution->x * inchesPerMeter) : 0;
    return PictureHeader{format, pixels, dotsPerInch};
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
