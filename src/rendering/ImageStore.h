#pragma once

#include "rendering/MemoryCache.h"
#include "rendering/Picture.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace bw {

// The source of pictures for a document's links: files (decoded once per modification date),
// bytes registered before their file exists, web pictures fetched in the background, and the
// renderings of other stores reached through their URL schemes. The tables are bounded by memory,
// least recently used first out. Pictures may be asked for from any thread (an export runs on a
// worker); registering pictures and fetching web pictures happen on the store's own thread, and a
// web picture asked for elsewhere answers only what has already arrived.
class ImageStore final : public QObject {
public:
    using Clock = std::function<QDateTime()>;
    using SchemeResolver = std::function<std::optional<Picture>(const QUrl&)>;

    static constexpr qint64 defaultMemoryBudget = qint64(256) * 1024 * 1024;
    static constexpr qint64 defaultMaximumDownloadBytes = qint64(32) * 1024 * 1024;
    // A picture file of more pixels is decoded scaled down to this many: a page shows less, and
    // a few camera photos decoded whole would not stay in the memory budget together, each key's
    // restyle decoding them again.
    static constexpr qint64 largestDecodedPixels = 4'000'000;
    // A web address that failed is asked again only after this long.
    static constexpr qint64 retrySeconds = 60;

    explicit ImageStore(Clock clock = {}, qint64 memoryBudget = defaultMemoryBudget);
    ~ImageStore() override;

    // The URL a link destination names: any URL with a scheme of two or more letters as it
    // stands, else a file path, absolute, under the home folder, or relative to the document
    // (inside a TextBundle, relative to the bundle folder). Nothing for an empty destination or
    // a relative one without a document.
    static std::optional<QUrl> resolve(const QString& destination, const std::optional<QUrl>& documentURL);
    // The folder relative destinations start from: a TextBundle itself, else the document's
    // folder; nothing without a local document.
    static std::optional<QString> documentFolder(const std::optional<QUrl>& documentURL);

    // Never waits for the network: a web picture not here yet starts its fetch and answers
    // nothing, and ImageStoreDidLoad follows when it arrives.
    std::optional<Picture> image(const QUrl& url);

    // Makes the bytes answer for the URL until a file at its path changes.
    void registerPicture(const QByteArray& bytes, const QUrl& url);

    // The bytes of a picture with more than one frame.
    std::optional<QByteArray> animationData(const QUrl& url);
    // Whether another store answers the URL's scheme: a table or a formula drawn, never animated.
    bool isRendering(const QUrl& url);

    // The picture's drawn size from its size in points, a "|W" or "|WxH" hint at the end of its
    // alt text, and the column width (0 or less: no column).
    static QSizeF displaySize(QSizeF pictureSize, const QString& alt, qreal maxWidth);

    // The renderer that answers URLs of the scheme (exact case), e.g. "brellonwick-math".
    void setSchemeResolver(const QString& scheme, SchemeResolver resolver);
    // The scheme's URLs name nothing here any more.
    void removeSchemeResolver(const QString& scheme);

    void setMaximumDownloadBytes(qint64 bytes) { m_maximumDownloadBytes = bytes; }
    // Off for renderings that must not reach the network (thumbnails): web pictures stay absent.
    void setFetchesWebPictures(bool fetches) { m_fetchesWebPictures = fetches; }

private:
    struct FileEntry {
        // The file's modification time in nanoseconds; none when there was no file.
        std::optional<qint64> modified;
        std::optional<Picture> picture;
    };

    std::optional<Picture> fileImage(const QUrl& url);
    std::optional<Picture> webImage(const QUrl& url);
    void finishFetch(QNetworkReply* reply, const QUrl& url);
    void noteAnimation(const QByteArray& bytes, const QUrl& url);
    QNetworkAccessManager& network();

    Clock m_clock;
    qint64 m_maximumDownloadBytes = defaultMaximumDownloadBytes;
    bool m_fetchesWebPictures = true;
    // Keyed by the standardized file path; a picture absent records a failed read at that date.
    MemoryCache<QString, FileEntry> m_cache;
    // Registered pictures stay until their file changes: they may exist nowhere else on screen.
    QHash<QString, FileEntry> m_registered;
    MemoryCache<QUrl, Picture> m_remote;
    // Keyed by the standardized file path for files, else the URL's text.
    MemoryCache<QString, QByteArray> m_animations;
    QSet<QUrl> m_loading;
    QHash<QUrl, QDateTime> m_failed;
    QNetworkAccessManager* m_network = nullptr;
    // Guards the tables above, held for lookups and stores only: never while decoding.
    QMutex m_tablesLock;
    QMutex m_resolversLock;
    QHash<QString, SchemeResolver> m_resolvers;
};

} // namespace bw
