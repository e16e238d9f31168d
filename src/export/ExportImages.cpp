#include "export/ExportImages.h"

#include "platform/RegularFile.h"
#include "rendering/ImageStore.h"
#include "rendering/MathRenderer.h"
#include "rendering/MediaKind.h"
#include "rendering/MediaStore.h"
#include "rendering/PdfFirstPage.h"
#include "rendering/PictureDecoder.h"
#include "rendering/VideoStill.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <sys/stat.h>

namespace bw {

namespace {

using ExportImages::Picture;

struct PassedThrough {
    const char* format;
    const char* mime;
    const char* ext;
};

// The formats every reader of our exports shows; the extensions are the ones Word packages
// declare.
constexpr PassedThrough passedThrough[] = {
    {"png", "image/png", "png"},
    {"jpeg", "image/jpeg", "jpeg"},
    {"gif", "image/gif", "gif"},
};

Picture pngBytes(const QByteArray& data, QSizeF size)
{
    return Picture{data, QStringLiteral("image/png"), QStringLiteral("png"), size};
}

std::optional<Picture> pngPicture(const QImage& image, QSizeF size)
{
    const std::optional<QByteArray> data = ExportImages::png(image);
    if (!data)
        return std::nullopt;
    return pngBytes(*data, size);
}

struct PictureFile {
    enum class State { missing, refused, read };
    State state = State::missing;
    QByteArray bytes;
};

// A link may name a FIFO, a device or a file of any size: such a file is refused, never read.
PictureFile readPictureFile(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {errno == ENOENT || errno == ENOTDIR ? PictureFile::State::missing : PictureFile::State::refused, {}};
    QFile file(path);
    if (!RegularFile::open(file) || file.size() > ExportImages::maximumFileBytes)
        return {PictureFile::State::refused, {}};
    // One byte more than stated tells a file that grew meanwhile; asking for the cap itself would
    // allocate it.
    QByteArray bytes = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > ExportImages::maximumFileBytes)
        return {PictureFile::State::refused, {}};
    return {PictureFile::State::read, std::move(bytes)};
}

// The pass-through formats are measured from their headers alone, so a photo is never decoded.
std::optional<Picture> filePicture(const QByteArray& bytes)
{
    const std::optional<PictureHeader> header = PictureDecoder::header(bytes);
    if (!header)
        return std::nullopt;
    for (const PassedThrough& kind : passedThrough) {
        if (header->format == kind.format) {
            const qreal dotsPerInch = header->dotsPerInchX > 0 ? header->dotsPerInchX : 72;
            return Picture{bytes, QString::fromLatin1(kind.mime), QString::fromLatin1(kind.ext),
                QSizeF(header->pixels) * (72 / dotsPerInch), true};
        }
    }
    const std::optional<DecodedPicture> decoded = PictureDecoder::decode(bytes);
    if (!decoded)
        return std::nullopt;
    const QImage& image = decoded->picture.image;
    // The horizontal resolution serves both axes.
    const qreal pointsPerPixel = decoded->picture.size.width() / image.width();
    return pngPicture(image, QSizeF(image.size()) * pointsPerPixel);
}

std::optional<Picture> storedPicture(ImageStore& pictures, const QUrl& url)
{
    const std::optional<bw::Picture> stored = pictures.image(url);
    if (!stored)
        return std::nullopt;
    return pngPicture(stored->image, stored->size);
}

// What a media link shows in print: the image and the size it is shown at, in points.
struct Still {
    QImage image;
    QSizeF size;
};

// The first page at twice its size, or smaller where that would pass the longest side allowed.
std::optional<Still> pdfStill(const QString& path)
{
    PdfFirstPage page(path);
    const std::optional<QSizeF> points = page.size();
    if (!points)
        return std::nullopt;
    const qreal scale = std::min<qreal>(2, ExportImages::maximumStillSide / std::max(points->width(), points->height()));
    QImage image = page.render((*points * scale).toSize().expandedTo(QSize(1, 1)));
    if (image.isNull())
        return std::nullopt;
    return Still{std::move(image), *points};
}

std::optional<Still> videoStill(VideoStill& videos, const QString& path)
{
    std::optional<QImage> frame = videos.frame(path);
    if (!frame || frame->isNull())
        return std::nullopt;
    const QSizeF size = QSizeF(frame->size()) * 0.5;
    return Still{std::move(*frame), size};
}

// A video's or a PDF's still; nothing for sound, for a link that does not play or for any other
// link.
std::optional<Still> mediaStill(ExportStores& stores, const QUrl& url)
{
    const std::optional<QUrl> playable = stores.media.playableURL(url);
    if (!playable)
        return std::nullopt;
    switch (mediaKind(url)) {
    case MediaKind::pdf:
        return playable->isLocalFile() ? pdfStill(playable->toLocalFile()) : std::nullopt;
    // Only files: a web stream could hold the export for as long as its server likes.
    case MediaKind::video:
        return playable->isLocalFile() ? videoStill(stores.videos, playable->toLocalFile()) : std::nullopt;
    case MediaKind::audio:
    case MediaKind::other:
        break;
    }
    return std::nullopt;
}

// Encoding a formula's PNG costs far more than finding it typeset, and every export of a document
// encodes the same formulas again. The bytes are kept by the bitmap's cache key: the renderer keeps
// one bitmap per source, size and colour, and no other bitmap ever takes the same key.
class FormulaPngs {
public:
    std::optional<QByteArray> png(const QImage& bitmap)
    {
        const qint64 key = bitmap.cacheKey();
        {
            const QMutexLocker locker(&m_lock);
            if (const auto found = m_bytes.constFind(key); found != m_bytes.cend())
                return *found;
        }
        const std::optional<QByteArray> data = ExportImages::png(bitmap);
        if (!data)
            return std::nullopt;
        const QMutexLocker locker(&m_lock);
        if (m_size + data->size() > budget) {
            m_bytes.clear();
            m_size = 0;
        }
        m_bytes.insert(key, *data);
        m_size += data->size();
        return data;
    }

private:
    static constexpr qsizetype budget = qsizetype(64) * 1024 * 1024;
    QMutex m_lock;
    QHash<qint64, QByteArray> m_bytes;
    qsizetype m_size = 0;
};

FormulaPngs& formulaPngs()
{
    static FormulaPngs pngs;
    return pngs;
}

} // namespace

std::optional<QByteArray> ExportImages::png(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

std::optional<ExportImages::Formula> ExportImages::formula(
    ExportStores& stores, const QString& latex, bool display, qreal fontSize)
{
    const std::optional<MathRenderer::Rendered> rendered = stores.math.render(latex, fontSize * 2, Qt::black, display);
    if (!rendered)
        return std::nullopt;
    const std::optional<MathRenderer::Image> image = stores.math.image(rendered->url);
    if (!image)
        return std::nullopt;
    const std::optional<QByteArray> data = formulaPngs().png(image->bitmap);
    if (!data)
        return std::nullopt;
    return Formula{pngBytes(*data, rendered->size * 0.5), rendered->descent * 0.5};
}

std::optional<ExportImages::Picture> ExportImages::picture(ExportStores& stores, const QUrl& url)
{
    if (url.isLocalFile()) {
        const PictureFile file = readPictureFile(url.toLocalFile());
        if (file.state == PictureFile::State::refused)
            return std::nullopt;
        if (file.state == PictureFile::State::read) {
            if (std::optional<Picture> picture = filePicture(file.bytes))
                return picture;
        }
    }
    return storedPicture(stores.pictures, url);
}

std::optional<ExportImages::Picture> ExportImages::still(ExportStores& stores, const QUrl& url)
{
    if (mediaKind(url) == MediaKind::other)
        return stores.media.playableURL(url) ? picture(stores, url) : std::nullopt;
    const std::optional<Still> still = mediaStill(stores, url);
    return still ? pngPicture(still->image, still->size) : std::nullopt;
}

std::optional<QImage> ExportImages::stillImage(ExportStores& stores, const QUrl& url)
{
    std::optional<Still> still = mediaStill(stores, url);
    if (!still)
        return std::nullopt;
    return std::move(still->image);
}

} // namespace bw
