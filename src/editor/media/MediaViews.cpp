/*
 * Keeps a widget over each placement that needs a live view: media, or a picture the image store
 * has animation data for. update() works out which placements those are only when the URLs changed
 * or the animation recheck is due, then makes, moves and removes widgets to match. m_targets holds
 * each distinct URL once, m_targetOf leads from a placement to its target, and m_livePlacements
 * lists the placement indexes to walk. Items that could not be opened are kept in m_failures,
 * which make() consults before it tries again.
 */
#include "editor/media/MediaViews.h"

#include "editor/media/ScrollPassThrough.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"

#include <QFileInfo>
#include <QSet>
#include <QWidget>

namespace bw {

MediaViews::MediaViews(ImageStore& pictures, MediaStore& media, LiveViewMakers makers)
    : m_pictures(pictures)
    , m_media(media)
    , m_makers(std::move(makers))
{
}

MediaViews::~MediaViews()
{
    for (auto& [key, view] : m_views)
        delete view.widget;
}

// Keys go by order among equal URLs. With two placements of one URL the keys end in "#0" and "#1";
// when the first leaves the list, the second becomes "#0" and takes over that view, and the "#1"
// view is removed.
QString MediaViews::key(const QUrl& url, int occurrence)
{
    return url.toString(QUrl::FullyEncoded) + u'#' + QString::number(occurrence);
}

QStringList MediaViews::keys() const
{
    QStringList list;
    for (const auto& [key, view] : m_views)
        list.append(key);
    return list;
}

QWidget* MediaViews::view(const QString& key) const
{
    const auto found = m_views.find(key);
    return found == m_views.end() ? nullptr : found->second.widget.data();
}

void MediaViews::update(const std::vector<ImagePlacement>& placements, QWidget* host, const Frame& frame)
{
    const auto now = m_clock();
    // No timer runs: the check happens in the first update and then in the first one more than
    // 1000 ms after the last check.
    const bool recheck
        = !m_lastAnimationCheck || now - *m_lastAnimationCheck > std::chrono::milliseconds(animationRecheckMs);
    if (recheck) {
        // Emptied before either branch below, so that both ask the picture store afresh instead of
        // reading old answers.
        m_animated.clear();
        m_lastAnimationCheck = now;
    }
    if (!holdsSameURLs(placements))
        findTargets(placements);
    else if (recheck)
        recheckAnimations();
    QSet<QString> seen;
    QHash<QUrl, int> occurrences;
    // The indexes fit this list because it has just been matched with, or copied into, m_urls.
    for (const size_t index : m_livePlacements) {
        const ImagePlacement& placement = placements[index];
        // Counted before the rectangle is asked for, so a placement without one still uses up its
        // number and later ones keep their keys.
        const QString key = MediaViews::key(placement.url, occurrences[placement.url]++);
        // A placement with no place is one the text no longer holds: its view goes.
        const std::optional<QRectF> rect = frame(placement);
        if (!rect)
            continue;
        seen.insert(key);
        auto found = m_views.find(key);
        if (found == m_views.end()) {
            std::optional<LiveView> made = make(placement.url, key, host);
            if (!made)
                continue;
            found = m_views.emplace(key, std::move(*made)).first;
        }
        QWidget* widget = found->second.widget;
        const QRect target = rect->toRect();
        if (widget && widget->geometry() != target)
            widget->setGeometry(target);
    }
    // Collected first, since remove() erases from m_views and would invalidate the iterator of a
    // loop over it.
    std::vector<QString> gone;
    for (const auto& [key, view] : m_views)
        if (!seen.contains(key))
            gone.push_back(key);
    for (const QString& key : gone)
        remove(key);
}

bool MediaViews::holdsSameURLs(const std::vector<ImagePlacement>& placements) const
{
    // A copied URL shares its data, and the copies held here keep that data from being reused:
    // the same data is the same URL, found without reading it.
    if (placements.size() != m_urls.size())
        return false;
    // Equal URLs with separate data count as different, which costs only another findTargets().
    // The cast is needed because data_ptr() is not const; nothing is written through it.
    for (size_t i = 0; i < placements.size(); ++i)
        if (const_cast<QUrl&>(placements[i].url).data_ptr() != const_cast<QUrl&>(m_urls[i]).data_ptr())
            return false;
    return true;
}

void MediaViews::findTargets(const std::vector<ImagePlacement>& placements)
{
    // With 100 placements the limit is 264 entries. Clearing everything is fine, as the loop below
    // fills in the current URLs again.
    if (m_live.size() > 2 * qsizetype(placements.size()) + 64)
        m_live.clear();
    m_urls.clear();
    m_targets.clear();
    m_targetOf.clear();
    m_urls.reserve(placements.size());
    m_targetOf.reserve(placements.size());
    // Classifies each distinct URL once. Placements A, B, A give targets A, B and m_targetOf 0, 1,
    // 0; if only B needs a live view, m_livePlacements is just 1.
    QHash<QUrl, size_t> targetOfURL;
    for (const ImagePlacement& placement : placements) {
        m_urls.push_back(placement.url);
        auto target = targetOfURL.constFind(placement.url);
        if (target == targetOfURL.constEnd()) {
            const bool media = namesMedia(placement.url);
            const bool mayAnimate = !media && !m_pictures.isRendering(placement.url);
            // isAnimated() is reached only for pictures that may animate, which spares the others
            // the store's look-up.
            m_targets.push_back({placement.url, media, mayAnimate, mayAnimate && isAnimated(placement.url)});
            target = targetOfURL.insert(placement.url, m_targets.size() - 1);
        }
        m_targetOf.push_back(*target);
    }
    collectLivePlacements();
}

// Relies on update() having emptied m_animated; otherwise isAnimated() would repeat its cached
// answers.
void MediaViews::recheckAnimations()
{
    for (Target& target : m_targets)
        if (target.mayAnimate)
            target.animated = isAnimated(target.url);
    collectLivePlacements();
}

void MediaViews::collectLivePlacements()
{
    m_livePlacements.clear();
    for (size_t i = 0; i < m_targetOf.size(); ++i) {
        const Target& target = m_targets[m_targetOf[i]];
        if (target.namesMedia || target.animated)
            m_livePlacements.push_back(i);
    }
}

bool MediaViews::namesMedia(const QUrl& url)
{
    auto live = m_live.constFind(url);
    if (live == m_live.constEnd())
        live = m_live.insert(url, MediaStore::isLive(url));
    return *live;
}

bool MediaViews::isAnimated(const QUrl& url)
{
    auto known = m_animated.constFind(url);
    if (known == m_animated.constEnd())
        // The store looks the picture up (a cached decode) before it answers for its frames.
        known = m_animated.insert(url, m_pictures.animationData(url).has_value());
    return *known;
}

std::optional<LiveView> MediaViews::make(const QUrl& url, const QString& key, QWidget* host)
{
    if (failedBefore(url))
        return std::nullopt;
    const MediaKind kind = mediaKind(url);
    const std::optional<QUrl> playable = MediaStore::isLive(url) ? m_media.playableURL(url) : std::nullopt;
    LiveView view;
    if (kind == MediaKind::pdf) {
        if (!playable || !playable->isLocalFile()) {
            noteFailure(url, attempt(url));
            return std::nullopt;
        }
        // Taken before the view opens the file. If the file is replaced in the meantime, the
        // failure is noted with the old time, failedBefore() finds a difference, and the new file
        // gets its try.
        const Failure tried = attempt(url);
        view = m_makers.pdf(playable->toLocalFile(), host, [this, url, key, tried] {
            noteFailure(url, tried);
            remove(key);
        });
    } else if (kind == MediaKind::other) {
        // The data may be gone since the last animation check. That is not noted as a failure, so
        // a later update can try again.
        const std::optional<QByteArray> bytes = m_pictures.animationData(url);
        if (!bytes)
            return std::nullopt;
        view = m_makers.animation(*bytes, host);
    } else {
        if (!playable) {
            noteFailure(url, attempt(url));
            return std::nullopt;
        }
        view = m_makers.player(*playable, MediaStore::isAudio(url), host);
    }
    if (!view.widget)
        return std::nullopt;
    // The views on one host share a ScrollPassThrough. m_host turns null when its host is
    // destroyed, so a new host at the same address is not taken for the old one.
    if (m_host != host) {
        m_host = host;
        m_scroll = new ScrollPassThrough(host);
    }
    m_scroll->watch(view.widget, view.scrollsItself);
    view.widget->show();
    return view;
}

void MediaViews::remove(const QString& key)
{
    const auto found = m_views.find(key);
    if (found == m_views.end())
        return;
    // Taken out of the map before anything is called on it, so a nested remove() with the same key
    // finds nothing to do.
    LiveView view = std::move(found->second);
    m_views.erase(found);
    if (!view.widget)
        return;
    if (view.pause)
        view.pause();
    // Hidden at once, because deleteLater() acts only when control returns to the event loop.
    view.widget->hide();
    // A PDF view that failed removes itself from inside its own call.
    view.widget->deleteLater();
}

MediaViews::Failure MediaViews::attempt(const QUrl& url) const
{
    const std::optional<QUrl> playable = m_media.playableURL(url);
    const QUrl& source = playable ? *playable : url;
    // Without a local file there is no time to compare, so such a failure stands for as long as
    // the address stays the same.
    if (!source.isLocalFile())
        return {source.toString(), std::nullopt};
    Failure failure{source.toLocalFile(), std::nullopt};
    const QFileInfo file(failure.path);
    // A missing file leaves the time empty; once the file appears it has a time, and the two no
    // longer compare equal.
    if (file.exists())
        failure.modified = file.lastModified().toMSecsSinceEpoch();
    return failure;
}

bool MediaViews::failedBefore(const QUrl& url) const
{
    const auto failure = m_failures.constFind(url);
    // The file is looked at only for a URL with a noted failure. One noted with time 1000 and
    // saved again at 2000 compares unequal, so make() goes ahead.
    return failure != m_failures.constEnd() && *failure == attempt(url);
}

void MediaViews::noteFailure(const QUrl& url, const Failure& failure)
{
    m_failures.insert(url, failure);
}

} // namespace bw
