/*
 * Turns what a paste or drop carries into one picture to insert, and passes the payload of copied
 * Markdown on to CopiedMedia, which owns its encoding and limits. A local media file comes first,
 * then the plain text check, then GIF or PNG data, then an image encoded here. A file is only
 * checked, so its result has empty bytes and a URL, while the other results have bytes and no URL.
 */
#include "editor/media/ClipboardMedia.h"

#include "editor/media/MediaFiles.h"
#include "platform/ContentType.h"

#include <QBuffer>
#include <QCborMap>
#include <QCborValue>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>

namespace bw::ClipboardMedia {

namespace {

bool isMediaExtension(const QString& extension)
{
    for (const ContentType* type : {&ContentType::image, &ContentType::audiovisualContent, &ContentType::pdf})
        if (ContentType::forExtension(extension, *type))
            return true;
    return false;
}

} // namespace

Found image(const QMimeData& data)
{
    // Only the first local URL with a media extension counts: it is answered, refused or, when the
    // file is gone, ends the loop, so a second file is not tried.
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!isMediaExtension(info.suffix()))
            continue;
        // A file that is gone leaves the other forms of the data to be pasted.
        if (!info.exists())
            break;
        // Only looked at here: the insertion reads the file off the window's thread.
        if (std::optional<QString> refusal = MediaFiles::refusal(info.filePath(), maximumItemBytes))
            return {std::nullopt, std::move(refusal)};
        return {PastedPicture{{}, info.suffix().toLower(), info.completeBaseName(), url}, {}};
    }
    if (!plainText(data).isEmpty())
        return {};
    // GIF bytes are passed on as they are, which keeps an animation that encoding to PNG would
    // lose.
    for (const QString& extension : {QStringLiteral("gif"), QStringLiteral("png")}) {
        const QByteArray bytes = data.data(QStringLiteral("image/") + extension);
        if (!bytes.isEmpty())
            return {PastedPicture{bytes, extension, QStringLiteral("image"), std::nullopt}, {}};
    }
    if (data.hasImage()) {
        const QImage picture = qvariant_cast<QImage>(data.imageData());
        QByteArray png;
        QBuffer buffer(&png);
        if (!picture.isNull() && buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
            return {PastedPicture{png, QStringLiteral("png"), QStringLiteral("image"), std::nullopt}, {}};
    }
    return {};
}

QString plainText(const QMimeData& data)
{
    return data.hasFormat(QStringLiteral("text/plain")) ? data.text() : QString();
}

void writePayload(QMimeData& data, const QVariantMap& payload)
{
    data.setData(mediaType, CopiedMedia::encode(payload));
}

std::optional<QVariantMap> payload(const QMimeData& data, const MediaLimits& limits)
{
    if (!data.hasFormat(mediaType))
        return std::nullopt;
    return CopiedMedia::decode(data.data(mediaType), limits);
}

} // namespace bw::ClipboardMedia
