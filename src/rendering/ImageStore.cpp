/*
 * Turns link destinations into URLs and URLs into pictures. image() tries the scheme resolvers
 * first, then webImage() for http and https, then fileImage() for local files. A web picture that
 * has not arrived answers nothing; finishFetch() stores it when the reply ends and emits the
 * notification, after which the same request finds it. The picture and animation tables share
 * m_tablesLock, while the records of running and failed fetches are used on the store's own thread
 * without it.
 */
#include "rendering/ImageStore.h"

#include "platform/Logging.h"
#include "platform/RegularFile.h"
#include "rendering/ImageStoreDidLoad.h"
#include "rendering/MediaKind.h"
#include "rendering/PictureDecoder.h"
#include "text/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <cmath>

#include <sys/stat.h>

namespace bw {

namespace {

// Hints are honoured up to this many points, so that a hint of 1e300 draws nothing absurd.
constexpr qreal largestHint = 10000;

// Tab and the Unicode space separators, the no-break space among them, count as blanks; line
// breaks do not.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The scheme of a URL, when the text begins with one ("https:", not "C:").
bool hasLongScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    // The test for a colon below index 2 also covers a missing colon (-1) and empty text, so
    // text[0] exists when it is read.
    if (colon < 2 || !text[0].isLetter() || text[0].unicode() > 127)
        return false;
    for (qsizetype i = 1; i < colon; ++i) {
        const char16_t c = text[i].unicode();
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'+' || c == u'-' || c == u'.';
        if (!allowed)
            return false;
    }
    return QUrl(text, QUrl::StrictMode).isValid();
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Percent escapes decoded; nothing when an escape is malformed or the bytes are not UTF-8.
std::optional<QString> percentDecoded(const QString& text)
{
    for (qsizetype i = text.indexOf(u'%'); i >= 0; i = text.indexOf(u'%', i + 1)) {
        // Both digits must lie inside the text, since fromPercentEncoding reports no error of its
        // own for a malformed escape.
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2]))
            return std::nullopt;
    }
    return Utf8::strictlyDecoded(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString standardizedPath(const QUrl& url)
{
    return QDir::cleanPath(url.toLocalFile());
}

// In nanoseconds; a plain stat, since every request for a file picture asks for it.
std::optional<qint64> modificationDate(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // Seconds and nanoseconds are joined so that two writes within one second can still differ: 2
    // s and 5 ns give 2000000005.
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// Must give the same key for storing in noteAnimation() and for looking up in animationData().
QString animationKey(const QUrl& url)
{
    return url.isLocalFile() ? standardizedPath(url) : url.toString(QUrl::FullyEncoded);
}

qint64 costOf(const std::optional<Picture>& picture)
{
    // A failed read is charged as zero bytes, as it holds no pixels.
    return picture ? picture->image.sizeInBytes() : 0;
}

// A finite number above zero, written without surrounding blanks.
std::optional<qreal> hintNumber(const QString& piece)
{
    if (piece.isEmpty() || piece.front().isSpace() || piece.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = piece.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return std::min<qreal>(value, largestHint);
}

// The hint split at its first "x", empty pieces dropped: "300x200", "x200", "300x".
QStringList hintPieces(const QString& hint)
{
    const qsizetype x = hint.indexOf(u'x');
    QStringList pieces = x < 0 ? QStringList{hint} : QStringList{hint.left(x), hint.mid(x + 1)};
    pieces.removeAll(QString());
    return pieces;
}

} // namespace

// Half the budget goes to decoded files and a quarter each to web pictures and animation bytes:
// the default 256 MiB splits into 128, 64 and 64. Registered pictures are not counted against it.
ImageStore::ImageStore(Clock clock, qint64 memoryBudget)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_cache(memoryBudget / 2)
    , m_remote(memoryBudget / 4)
    , m_animations(memoryBudget / 4)
{
}

ImageStore::~ImageStore() = default;

std::optional<QUrl> ImageStore::resolve(const QString& destination, const std::optional<QUrl>& documentURL)
{
    const QString trimmed = trimmedBlanks(destination);
    if (trimmed.isEmpty())
        return std::nullopt;
    if (hasLongScheme(trimmed))
        return QUrl(trimmed, QUrl::StrictMode);

    // "my%20cat.png" becomes "my cat.png", while "100%.png" holds no valid escape and is kept as
    // written, so a file of that name can still be linked.
    const QString path = percentDecoded(trimmed).value_or(trimmed);
    if (path.startsWith(u'/'))
        return QUrl::fromLocalFile(path);
    // Dropping the "~" keeps the slash, so "~/a.png" appends "/a.png" to the home path.
    if (path == u"~" || path.startsWith(u"~/"))
        return QUrl::fromLocalFile(QDir::homePath() + path.mid(1));

    const std::optional<QString> base = documentFolder(documentURL);
    if (!base)
        return std::nullopt;
    // cleanPath folds the parent steps: "../img/a.png" from "/notes/trip" gives
    // "/notes/img/a.png".
    return QUrl::fromLocalFile(QDir::cleanPath(*base + u'/' + path));
}

std::optional<QString> ImageStore::documentFolder(const std::optional<QUrl>& documentURL)
{
    if (!documentURL || !documentURL->isLocalFile())
        return std::nullopt;
    // Cleaning removes a trailing slash, without which the suffix of "/n/Trip.textbundle/" would
    // come out empty and the bundle would not be recognised.
    const QString document = QDir::cleanPath(documentURL->toLocalFile());
    const bool isBundle = QFileInfo(document).suffix().toLower() == u"textbundle";
    return isBundle ? document : QFileInfo(document).path();
}

bool ImageStore::isRendering(const QUrl& url)
{
    QMutexLocker locker(&m_resolversLock);
    return m_resolvers.contains(url.scheme());
}

std::optional<Picture> ImageStore::image(const QUrl& url)
{
    {
        QMutexLocker locker(&m_resolversLock);
        const auto resolver = m_resolvers.constFind(url.scheme());
        if (resolver != m_resolvers.constEnd()) {
            // The resolver is copied and the lock released before the call, so a slow rendering
            // blocks no other lookup and a resolver may call back into the store without
            // deadlocking.
            const SchemeResolver resolve = resolver.value();
            locker.unlock();
            return resolve(url);
        }
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || scheme == u"http")
        return webImage(url);
    if (!url.isLocalFile())
        return std::nullopt;
    return fileImage(url);
}

std::optional<Picture> ImageStore::fileImage(const QUrl& url)
{
    const QString key = standardizedPath(url);
    // Taken before decoding: if the file changes meanwhile, the entry carries the older date and
    // the next request decodes again.
    const std::optional<qint64> modified = modificationDate(key);
    {
        const QMutexLocker locker(&m_tablesLock);
        const auto registered = m_registered.constFind(key);
        if (registered != m_registered.constEnd()) {
            // Two absent dates compare equal, so a picture registered before its file exists keeps
            // answering until the file appears.
            if (registered->modified == modified)
                return registered->picture;
            m_registered.erase(registered);
        }
        // A match also returns a recorded failure, so an unreadable file is not decoded again
        // until its date changes.
        if (const FileEntry* entry = m_cache.find(key); entry && entry->modified == modified)
            return entry->picture;
    }

    // Decoding runs outside the lock, so two threads asking for the same new file may both decode
    // it.
    const std::optional<DecodedPicture> decoded = PictureDecoder::decodeFile(key, largestDecodedPixels);
    std::optional<Picture> picture;
    if (decoded)
        picture = decoded->picture;
    {
        const QMutexLocker locker(&m_tablesLock);
        m_cache.insert(key, FileEntry{modified, picture}, costOf(picture));
    }

    if (decoded && decoded->frameCount >= 2 && mediaKind(url) != MediaKind::pdf) {
        QFile file(key);
        // A file that can no longer be opened gives empty bytes, which noteAnimation() ignores.
        noteAnimation(RegularFile::open(file) ? file.readAll() : QByteArray(), url);
    }
    return picture;
}

std::optional<Picture> ImageStore::webImage(const QUrl& url)
{
    {
        const QMutexLocker locker(&m_tablesLock);
        if (const Picture* picture = m_remote.find(url))
            return *picture;
    }
    // Video, sound and PDF are no pictures: fetching them as one would only fail, once a minute.
    // Fetches start and finish on the store's thread, where its network lives.
    if (!m_fetchesWebPictures || mediaKind(url) != MediaKind::other || QThread::currentThread() != thread())
        return std::nullopt;
    // The two records below need no lock because the thread check above has turned other threads
    // away. With a failure at 12:00:00, a request at 12:00:59 is refused and one at 12:01:00
    // fetches again.
    const auto failure = m_failed.constFind(url);
    if (failure != m_failed.constEnd() && failure->secsTo(m_clock()) < retrySeconds)
        return std::nullopt;
    if (m_loading.contains(url))
        return std::nullopt;

    m_loading.insert(url);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network().get(request);
    const qint64 limit = m_maximumDownloadBytes;
    // Stops an oversized download early, by its announced total or by what has arrived. Aborting
    // still emits finished, so finishFetch() clears the loading mark and records the failure.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] { finishFetch(reply, url); });
    return std::nullopt;
}

void ImageStore::finishFetch(QNetworkReply* reply, const QUrl& url)
{
    // Deletion is deferred because this runs inside the reply's own signal.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray bytes;
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299)
        bytes = reply->readAll();
    // Cleared on success and failure alike; a URL left in the set would never be fetched again.
    m_loading.remove(url);

    std::optional<DecodedPicture> decoded;
    // The size is checked once more against the current limit, which may have changed since the
    // request captured its own.
    if (!bytes.isEmpty() && bytes.size() <= m_maximumDownloadBytes)
        decoded = PictureDecoder::decode(bytes);
    if (!decoded) {
        qCDebug(logRendering) << "web picture failed" << url << status << reply->errorString();
        m_failed.insert(url, m_clock());
        return;
    }
    {
        // The scope ends before noteAnimation() and the signal: both can lead back to
        // m_tablesLock, which is not recursive. Storing first lets a listener that calls image()
        // find the picture.
        const QMutexLocker locker(&m_tablesLock);
        m_remote.insert(url, decoded->picture, costOf(decoded->picture));
    }
    if (decoded->frameCount >= 2)
        noteAnimation(bytes, url);
    m_failed.remove(url);
    emit ImageStoreDidLoad::center().posted(url);
}

void ImageStore::registerPicture(const QByteArray& bytes, const QUrl& url)
{
    const std::optional<DecodedPicture> decoded = PictureDecoder::decode(bytes);
    if (!decoded || !url.isLocalFile())
        return;
    const QString key = standardizedPath(url);
    {
        const QMutexLocker locker(&m_tablesLock);
        // Drops the earlier decode of this path, so it cannot answer once the registered entry is
        // retired.
        m_cache.remove(key);
        // Records the file's date as it is now, or none without a file; fileImage() drops the
        // entry when that no longer matches.
        m_registered.insert(key, FileEntry{modificationDate(key), decoded->picture});
    }
    noteAnimation(bytes, url);
}

void ImageStore::noteAnimation(const QByteArray& bytes, const QUrl& url)
{
    if (bytes.isEmpty() || mediaKind(url) == MediaKind::pdf)
        return;
    // Counted here because registerPicture() passes its bytes without checking for several frames,
    // and counted before locking to keep the lock short.
    if (PictureDecoder::frameCount(bytes) > 1) {
        const QMutexLocker locker(&m_tablesLock);
        m_animations.insert(animationKey(url), bytes, bytes.size());
    }
}

std::optional<QByteArray> ImageStore::animationData(const QUrl& url)
{
    // Renderings have one frame: drawing one only to learn that would cost a whole picture.
    if (isRendering(url))
        return std::nullopt;
    // Called for its side effect: loading a file notes its animation bytes, and a missing web
    // picture may start its fetch. The picture itself is not needed.
    image(url);
    const QMutexLocker locker(&m_tablesLock);
    if (const QByteArray* bytes = m_animations.find(animationKey(url)))
        return *bytes;
    return std::nullopt;
}

// A 1200 by 800 picture with "|600x300" in a 300-point column gets the factor 0.5 and is drawn at
// 300 by 150. With "|600" alone the height follows the natural proportions: 800 * 300 / 1200 =
// 200.
QSizeF ImageStore::displaySize(QSizeF pictureSize, const QString& alt, qreal maxWidth)
{
    const qreal naturalWidth = pictureSize.width();
    qreal width = naturalWidth;
    std::optional<qreal> heightHint;

    const qsizetype bar = alt.lastIndexOf(u'|');
    if (bar >= 0) {
        const QStringList pieces = hintPieces(alt.mid(bar + 1));
        if (!pieces.isEmpty()) {
            // An unusable width falls back to the natural one, while a height hint beside it still
            // counts.
            width = hintNumber(pieces[0]).value_or(naturalWidth);
            if (pieces.size() >= 2)
                heightHint = hintNumber(pieces[1]);
        }
    }

    width = std::min(width, largestHint);
    const qreal factor = maxWidth > 0 && maxWidth < width ? maxWidth / width : 1;
    const qreal shownWidth = width * factor;
    const qreal height
        = heightHint ? *heightHint * factor : pictureSize.height() * shownWidth / std::max<qreal>(naturalWidth, 1e-9);
    // Neither side goes below one point, so even an empty picture keeps a visible place.
    return QSizeF(std::max<qreal>(std::round(shownWidth), 1), std::clamp<qreal>(std::round(height), 1, largestHint));
}

void ImageStore::setSchemeResolver(const QString& scheme, SchemeResolver resolver)
{
    QMutexLocker locker(&m_resolversLock);
    m_resolvers.insert(scheme, std::move(resolver));
}

void ImageStore::removeSchemeResolver(const QString& scheme)
{
    QMutexLocker locker(&m_resolversLock);
    m_resolvers.remove(scheme);
}

// Made at the first fetch, which webImage() allows on the store's thread alone, so the manager
// lives there with its parent.
QNetworkAccessManager& ImageStore::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return *m_network;
}

} // namespace bw
