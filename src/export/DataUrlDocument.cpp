/*
 * Serves the pictures an HTML text carries inside data: URLs and keeps their encoded bytes next to
 * the decoded image. When the document asks for an image, the URL is cut at its first comma and
 * decoded, and the bytes are stored only if they make a readable picture. A later request for the
 * bytes goes through the same loading, then reads the store.
 */
#include "export/DataUrlDocument.h"

#include <QImage>
#include <QUrl>

namespace bw {

namespace {

// The payload of a data: URL, base-64 or percent-encoded.
std::optional<QByteArray> payload(const QString& url)
{
    if (!url.startsWith(QStringLiteral("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(u',');
    if (comma < 0)
        return std::nullopt;
    // The prefix "data:" is five characters, so "data:image/png;base64,iVBO" has its comma at 21
    // and gives "image/png;base64".
    const QStringView meta = QStringView(url).mid(5, comma - 5);
    const QByteArray data = url.mid(comma + 1).toLatin1();
    if (meta.endsWith(QStringLiteral(";base64"), Qt::CaseInsensitive)) {
        auto decoded = QByteArray::fromBase64Encoding(data);
        return decoded ? std::optional(*decoded) : std::nullopt;
    }
    return QByteArray::fromPercentEncoding(data);
}

} // namespace

std::optional<QByteArray> DataUrlDocument::pictureBytes(const QString& name) const
{
    const QUrl url(name);
    // Asking for the resource first runs loadResource if the picture is not loaded yet, which
    // fills m_pictures for the lookup below.
    if (resource(QTextDocument::ImageResource, url).isNull())
        return std::nullopt;
    const auto found = m_pictures.constFind(url.toString(QUrl::FullyEncoded));
    return found == m_pictures.constEnd() ? std::nullopt : std::optional(*found);
}

QVariant DataUrlDocument::loadResource(int type, const QUrl& name)
{
    if (type != QTextDocument::ImageResource || name.scheme().compare(u"data", Qt::CaseInsensitive) != 0)
        return {};
    // The key must be spelled as in pictureBytes, fully encoded, or the lookup there misses.
    const QString key = name.toString(QUrl::FullyEncoded);
    const std::optional<QByteArray> bytes = payload(key);
    if (!bytes)
        return {};
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return {};
    m_pictures.insert(key, *bytes);
    return image;
}

} // namespace bw
