#pragma once

#include "editor/media/LiveView.h"
#include "editor/media/LiveViewMakers.h"
#include "platform/SteadyClock.h"
#include "styling/ImagePlacement.h"

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace bw {

class ImageStore;
class MediaStore;
class ScrollPassThrough;

// The live views of one text view: a player, a PDF view or an animating picture laid over each
// video, sound, PDF and animated picture placement, where its still would be drawn. Views are made
// once per placement key and moved as the text reflows, so a player keeps playing while the writer
// types elsewhere; a view whose item left the text is removed, its player paused first.
//
// Media that cannot be opened gets no view, and is remembered by file path and modification time:
// it is tried again only when its file changes or appears, never on every keystroke.
class MediaViews final {
public:
    // The rectangle of a placement in the host's coordinates; none when the text no longer holds it.
    using Frame = std::function<std::optional<QRectF>(const ImagePlacement&)>;

    static constexpr qint64 animationRecheckMs = 1000;

    MediaViews(ImageStore& pictures, MediaStore& media, LiveViewMakers makers = LiveViewMakers::standard());
    ~MediaViews();
    MediaViews(const MediaViews&) = delete;
    MediaViews& operator=(const MediaViews&) = delete;

    // Main thread only; after each layout pass.
    void update(const std::vector<ImagePlacement>& placements, QWidget* host, const Frame& frame);

    // The URL's full text, "#", and how many earlier placements in the list have the same URL.
    static QString key(const QUrl& url, int occurrence);

    QStringList keys() const;
    QWidget* view(const QString& key) const;
    // The clock the recheck of animated pictures goes by; the steady clock unless a test gives its own.
    void setClock(SteadyClock clock) { m_clock = std::move(clock); }

private:
    struct Failure {
        QString path;
        // Milliseconds since the epoch; none when there was no file.
        std::optional<qint64> modified;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // One URL the placements hold, however many of them hold it.
    struct Target {
        QUrl url;
        bool namesMedia = false;
        // A picture from a file or the web, not one drawn here (a table, a formula).
        bool mayAnimate = false;
        bool animated = false;
    };

    bool namesMedia(const QUrl& url);
    bool isAnimated(const QUrl& url);
    // Whether the placements hold the URLs the live placements were last found among, in order.
    bool holdsSameURLs(const std::vector<ImagePlacement>& placements) const;
    void findTargets(const std::vector<ImagePlacement>& placements);
    void recheckAnimations();
    void collectLivePlacements();
    std::optional<LiveView> make(const QUrl& url, const QString& key, QWidget* host);
    void remove(const QString& key);
    // The file an item is opened from now, as the failure memory compares it.
    Failure attempt(const QUrl& url) const;
    bool failedBefore(const QUrl& url) const;
    void noteFailure(const QUrl& url, const Failure& failure);

    ImageStore& m_pictures;
    MediaStore& m_media;
    LiveViewMakers m_makers;
    std::map<QString, LiveView> m_views;
    QHash<QUrl, Failure> m_failures;
    // Whether a picture is animated, as the picture store last said: asking it means a look at the
    // file's date, too slow for every placement after every keystroke. A picture file replaced on
    // disk is seen again within animationRecheckMs.
    QHash<QUrl, bool> m_animated;
    // Whether a URL names media, by its file name: worked out once, as a long text holds thousands
    // of placements and each layout pass walks them all. Emptied when it holds many URLs the text
    // no longer does (a table typed into gets a new URL at each key).
    QHash<QUrl, bool> m_live;
    // The URLs of the placements last looked at, and which of them need a live view: a layout pass
    // over the same placements finds them again without a look-up per placement.
    std::vector<QUrl> m_urls;
    std::vector<size_t> m_livePlacements;
    // The distinct URLs among those placements, and which of them each placement holds: the
    // animation recheck asks once per picture URL, without looking up every placement's URL again
    // (in a long text, a keystroke's worth of time once a second).
    std::vector<Target> m_targets;
    std::vector<size_t> m_targetOf;
    std::optional<std::chrono::steady_clock::time_point> m_lastAnimationCheck;
    SteadyClock m_clock = systemSteadyClock();
    QPointer<QWidget> m_host;
    ScrollPassThrough* m_scroll = nullptr;
};

} // namespace bw
