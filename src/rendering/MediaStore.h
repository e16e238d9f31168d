#pragma once

#include "rendering/MediaKind.h"
#include "rendering/PdfProbe.h"
#include "rendering/VideoProbe.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSizeF>
#include <QThreadPool>
#include <QUrl>

#include <memory>
#include <optional>

namespace bw {

// The authority on video, sound and PDF links: which are shown by live views,
// which file plays for a link (media inserted into a bundle plays from its source until saved),
// and the size an item takes in the column. Video and PDF sizes are learned once per URL in the
// background, never on the caller's thread; ImageStoreDidLoad tells when one arrives.
class MediaStore final {
public:
    // A PDF whose page size is not known yet or cannot be read is laid out as a Letter page.
    static constexpr QSizeF letterPage{612, 792};

    // Probes videos with libav and PDFs with Qt PDF.
    MediaStore();
    MediaStore(std::unique_ptr<VideoProbe> videos, std::unique_ptr<PdfProbe> pdfs);
    ~MediaStore();

    static bool isLive(const QUrl& url);
    static bool isAudio(const QUrl& url);

    std::optional<QUrl> playableURL(const QUrl& url) const;
    QSizeF displaySize(const QUrl& url, qreal maxWidth);

    // Media inserted into a bundle and not written yet: the asset's URL inside the bundle plays
    // from the source file.
    void addPending(const QUrl& assetURL, const QUrl& source);

    // Blocks until every background load has ended (tests, shutdown).
    void waitForLoads();

private:
    void load(const QUrl& url, MediaKind kind);
    std::optional<QSizeF> knownSize(const QUrl& url) const;
    void learn(const QUrl& url, MediaKind kind, const QString& path);

    std::unique_ptr<VideoProbe> m_videos;
    std::unique_ptr<PdfProbe> m_pdfs;
    QThreadPool m_pool;
    // Guards the three tables, held for single lookups and stores only.
    mutable QMutex m_lock;
    QHash<QString, QUrl> m_pending;
    QHash<QUrl, QSizeF> m_sizes;
    // URLs whose size has been asked for once; a failure is not retried.
    QSet<QUrl> m_loading;
};

} // namespace bw
