/*
 * Answers layout at once with a size for a media link and learns the real one on a small thread
 * pool. The first displaySize() for a video or PDF returns a provisional size and starts load(),
 * which resolves the playable file and queues learn(); a later call finds the stored size. The
 * callers' threads and the workers share the tables under one mutex, which is not recursive, so no
 * method may call another that locks while holding it.
 */
#include "rendering/MediaStore.h"

#include "rendering/ImageStoreDidLoad.h"
#include "rendering/LibavVideoProbe.h"
#include "rendering/QtPdfProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cmath>

namespace bw {

namespace {

constexpr qreal audioWidth = 480;
constexpr qreal audioHeight = 52;
constexpr qreal smallVideoWidth = 320;
constexpr qreal pageHeightCap = 1.1;

} // namespace

MediaStore::MediaStore()
    : MediaStore(std::make_unique<LibavVideoProbe>(), std::make_unique<QtPdfProbe>())
{
}

MediaStore::MediaStore(std::unique_ptr<VideoProbe> videos, std::unique_ptr<PdfProbe> pdfs)
    : m_videos(std::move(videos))
    , m_pdfs(std::move(pdfs))
{
    m_pool.setMaxThreadCount(2);
}

MediaStore::~MediaStore()
{
    // Workers use this object, and the lock and tables are destroyed before the pool's own
    // destructor would wait, so the wait has to come first.
    waitForLoads();
}

bool MediaStore::isLive(const QUrl& url)
{
    return mediaKind(url) != MediaKind::other;
}

bool MediaStore::isAudio(const QUrl& url)
{
    return mediaKind(url) == MediaKind::audio;
}

std::optional<QUrl> MediaStore::playableURL(const QUrl& url) const
{
    // A file that exists wins over a pending source, so an asset plays from the bundle once it is
    // written.
    if (!url.isLocalFile() || QFileInfo::exists(url.toLocalFile()))
        return url;
    QMutexLocker locker(&m_lock);
    const auto pending = m_pending.constFind(QDir::cleanPath(url.toLocalFile()));
    if (pending == m_pending.constEnd())
        return std::nullopt;
    return *pending;
}

void MediaStore::addPending(const QUrl& assetURL, const QUrl& source)
{
    // Both sides clean the path, so "a/./b.mov" and "a/b.mov" meet in one entry.
    QMutexLocker locker(&m_lock);
    m_pending.insert(QDir::cleanPath(assetURL.toLocalFile()), source);
}

std::optional<QSizeF> MediaStore::knownSize(const QUrl& url) const
{
    QMutexLocker locker(&m_lock);
    const auto size = m_sizes.constFind(url);
    if (size == m_sizes.constEnd())
        return std::nullopt;
    return *size;
}

QSizeF MediaStore::displaySize(const QUrl& url, qreal maxWidth)
{
    const MediaKind kind = mediaKind(url);
    if (kind == MediaKind::audio)
        return QSizeF(std::min(maxWidth, audioWidth), audioHeight);

    const std::optional<QSizeF> known = knownSize(url);
    if (!known)
        load(url, kind);

    if (kind == MediaKind::pdf) {
        const QSizeF page = known.value_or(letterPage);
        // The height is capped: a Letter page at width 600 would be 776 high and gets 660. The
        // divisor of at least 1 guards against a zero width.
        const qreal height
            = std::min(pageHeightCap * maxWidth, maxWidth * page.height() / std::max<qreal>(page.width(), 1));
        return QSizeF(std::round(maxWidth), std::round(height));
    }

    // An unknown video takes 16:9 at up to 320 wide, so 320 x 180. A known one narrower than that
    // is enlarged to 320, and a wider one keeps its width up to the column: 1920 x 1080 in 600
    // gives 600 x 338.
    const QSizeF natural = known.value_or(QSizeF(16, 9));
    qreal width = std::min(maxWidth, smallVideoWidth);
    if (known && known->width() > smallVideoWidth)
        width = std::min(maxWidth, known->width());
    const qreal height = natural.height() * width / std::max<qreal>(natural.width(), 1);
    return QSizeF(std::round(width), std::round(height));
}

void MediaStore::load(const QUrl& url, MediaKind kind)
{
    {
        // Test and insert share one lock, so two callers cannot both start a probe. The block ends
        // before playableURL(), which takes the same mutex.
        QMutexLocker locker(&m_lock);
        if (m_loading.contains(url))
            return;
        m_loading.insert(url);
    }
    const std::optional<QUrl> playable = playableURL(url);
    // Only files are probed: opening a web stream could hold a worker for as long as the
    // server likes.
    const QString path = playable && playable->isLocalFile() ? playable->toLocalFile() : QString();
    if (path.isEmpty()) {
        if (kind == MediaKind::pdf) {
            QMutexLocker locker(&m_lock);
            m_sizes.insert(url, letterPage);
        }
        return;
    }
    m_pool.start([this, url, kind, path] { learn(url, kind, path); });
}

void MediaStore::learn(const QUrl& url, MediaKind kind, const QString& path)
{
    // The probe runs unlocked, so slow files do not stall layout. An unreadable PDF stores the
    // Letter size but posts nothing, as its layout does not change.
    const std::optional<QSizeF> size
        = kind == MediaKind::pdf ? m_pdfs->firstPageSize(path) : m_videos->naturalSize(path);
    {
        QMutexLocker locker(&m_lock);
        if (size)
            m_sizes.insert(url, *size);
        else if (kind == MediaKind::pdf)
            m_sizes.insert(url, letterPage);
    }
    if (size)
        ImageStoreDidLoad::post(url);
}

void MediaStore::waitForLoads()
{
    m_pool.waitForDone();
}

} // namespace bw
