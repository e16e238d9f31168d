/*
 * Turns clipboard or drop data into a picture, plain text or a media payload. image() tries its
 * sources in a fixed order: the first local file with a media extension, then, only if there is no
 * plain text, raw GIF or PNG bytes, and last a decoded image saved again as PNG. Files go through
 * readMediaFile(), which has three outcomes: bytes, a refusal with its message, or neither when
 * the file could not be read.
 */
#include "editor/ClipboardMedia.h"

#include "platform/ContentType.h"

#include <QBuffer>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QMimeData>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::ClipboardMedia {

namespace {

bool isMediaExtension(const QString& extension)
{
    for (const ContentType* type : {&ContentType::image, &ContentType::audiovisualContent, &ContentType::pdf})
        if (ContentType::forExtension(extension, *type))
            return true;
    return false;
}

QString tooLarge(const QString& name, qint64 size)
{
    const QLocale locale;
    // All three values go into one arg() call, so a file name that itself contains “%2” is not
    // filled in.
    return QStringLiteral("“%1” is %2, more than the %3 a pasted or dropped file may have.")
        .arg(name, locale.formattedDataSize(size), locale.formattedDataSize(maximumItemBytes));
}

QString notRegular(const QString& name)
{
    return QStringLiteral("“%1” is not a regular file.").arg(name);
}

} // namespace

FileRead readMediaFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Non-blocking, so that opening a FIFO returns at once; the type is checked on what was opened.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    struct stat status {};
    // Measured through the descriptor, not the path, so type and size belong to the file that is
    // then read, even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0) {
        ::close(descriptor);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return {std::nullopt, notRegular(name)};
    }
    if (status.st_size > maximumItemBytes) {
        ::close(descriptor);
        return {std::nullopt, tooLarge(name, status.st_size)};
    }
    QFile file;
    // From a successful open on, the QFile owns the descriptor and closes it on each return; until
    // then it must be closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return {};
    }
    // The file may have grown since it was measured.
    QByteArray bytes = file.read(maximumItemBytes + 1);
    if (bytes.size() > maximumItemBytes)
        return {std::nullopt, tooLarge(name, bytes.size())};
    // A read that failed midway gives no bytes rather than a cut-off file.
    if (file.error() != QFileDevice::NoError)
        return {};
    return {std::move(bytes), std::nullopt};
}

Found image(const QMimeData& data)
{
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (!isMediaExtension(info.suffix()))
            continue;
        FileRead read = readMediaFile(info.filePath());
        if (read.refusal)
            return {std::nullopt, read.refusal};
        if (read.bytes)
            return {PastedPicture{std::move(*read.bytes), info.suffix().toLower(), info.completeBaseName(), url}, {}};
        // An unreadable media file ends the search for files, and the other clipboard formats get
        // their turn.
        break;
    }
    if (!plainText(data).isEmpty())
        return {};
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
    // text() alone could answer with the URLs of copied files, which image() would then take for
    // text and stop.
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
