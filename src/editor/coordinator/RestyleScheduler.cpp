#include "editor/coordinator/RestyleScheduler.h"

#include "editor/coordinator/EditPresenter.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "rendering/ImageStoreDidLoad.h"
#include "styling/MarkdownStyler.h"

#include <algorithm>

namespace bw {

namespace {

// Long enough for a live resize to pass between two steps.
constexpr int widthSettleMilliseconds = 150;
// A slice of a full pass between two turns of the event loop: short enough that keys typed
// meanwhile wait less than a frame.
constexpr double sliceMilliseconds = 4;
// While an input method composes, nothing is styled; look again after this.
constexpr int compositionWaitMilliseconds = 100;
// Idle slices wait for a view's first paint, looking again after this; a view that is never
// painted (a window never exposed) holds them no longer than the longest wait.
constexpr int firstPaintLookMilliseconds = 10;
constexpr int longestFirstPaintWaitMilliseconds = 1000;

} // namespace

RestyleScheduler::RestyleScheduler(DocumentEngine& engine, EditPresenter& presenter, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_presenter(presenter)
{
    m_widthSettled.setSingleShot(true);
    m_widthSettled.setInterval(widthSettleMilliseconds);
    connect(&m_widthSettled, &QTimer::timeout, this, &RestyleScheduler::restyleForWidth);
    m_imagesArrived.setSingleShot(true);
    m_imagesArrived.setInterval(0);
    connect(&m_imagesArrived, &QTimer::timeout, this, [this] { restyle(true); });
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, &RestyleScheduler::idleSlice);
    connect(&ImageStoreDidLoad::center(), &ImageStoreDidLoad::posted, this, [this] { m_imagesArrived.start(); });
}

MarkdownStyler& RestyleScheduler::styler() const
{
    return m_engine.styler();
}

void RestyleScheduler::restyle(bool full)
{
    if (full) {
        m_engine.invalidate();
        // A full pass costs the same with the column's current width.
        if (m_view && m_view->columnWidth() > 0)
            styler().columnWidth = m_view->columnWidth();
        followVisibleRange();
    }
    if (!m_view || !m_view->hasMarkedText())
        m_engine.restyle();
    if (m_view)
        m_presenter.showStyling({}, std::nullopt);
    emit restyled();
}

std::optional<TextRange> RestyleScheduler::rangeInSight() const
{
    if (!m_view || !m_view->isVisible())
        return std::nullopt;
    return m_view->drawnCharacters();
}

void RestyleScheduler::followVisibleRange()
{
    if (!m_view || !m_view->isVisible())
        return;
    // The layout's own coordinates: the canvas without the container's inset.
    const TextLayout& layout = m_engine.layout();
    const QPointF origin = m_view->textContainerOrigin();
    const QSizeF size = m_view->viewport()->size();
    const qsizetype start = layout.characterIndexAt(m_view->canvasPoint({0, 0}) - origin);
    const qsizetype end = layout.characterIndexAt(m_view->canvasPoint({size.width(), size.height()}) - origin);
    const TextRange visible
        = TextRange{start, std::max<qsizetype>(end - start, 0) + 1}.clampedTo(m_engine.string().size());
    m_engine.setVisibleRange(visible);
}

void RestyleScheduler::styleSlice(double milliseconds)
{
    if (!m_view || m_engine.isFullyStyled())
        return;
    if (m_view->hasMarkedText()) {
        m_slices.start(compositionWaitMilliseconds);
        return;
    }
    followVisibleRange();
    const EngineUpdate update = m_engine.styleSlice(milliseconds);
    const bool passEnded = !update.restyled.empty() && m_engine.isFullyStyled();
    // Text restyled off screen shows when it is scrolled to. The paint after the last slice starts
    // the layout of what the pass restyled.
    m_presenter.showStyling(update.restyled, rangeInSight(), passEnded);
    // The pass may have let go of the map of hidden markup: brought up to date in the next turn, it
    // is out of the way of the writer's first key, which would otherwise wait for a map of the
    // whole text.
    if (passEnded)
        QTimer::singleShot(0, this, [this] { m_engine.hiddenMarkdown(); });
}

void RestyleScheduler::idleSlice()
{
    if (waitsForFirstPaint()) {
        m_slices.start(firstPaintLookMilliseconds);
        return;
    }
    styleSlice(sliceMilliseconds);
}

bool RestyleScheduler::waitsForFirstPaint()
{
    // The rest of an opening pass would take the window's thread between its showing and the
    // paint of the words already styled.
    if (!m_view || !m_view->isVisible() || m_view->hasPainted())
        return false;
    if (!m_firstPaintWait)
        m_firstPaintWait = QDeadlineTimer(longestFirstPaintWaitMilliseconds);
    return !m_firstPaintWait->hasExpired();
}

void RestyleScheduler::continuePass()
{
    if (!m_slices.isActive())
        m_slices.start(m_sliceInterval);
}

void RestyleScheduler::setSliceInterval(int milliseconds)
{
    m_sliceInterval = milliseconds;
    if (m_slices.isActive())
        m_slices.start(milliseconds);
}

void RestyleScheduler::columnWidthDidChange()
{
    // The view's first width is the one the opening pass should have had: taken as the view
    // shows, before the writer types.
    if (!styler().columnWidth && dependsOnWidth()) {
        restyleForWidth();
        return;
    }
    m_widthSettled.start();
}

void RestyleScheduler::settleWidth()
{
    m_widthSettled.stop();
    restyleForWidth();
}

bool RestyleScheduler::dependsOnWidth() const
{
    // Pictures and formulas are fitted to the column, and a screenplay takes its character cell
    // from it; other styling does not depend on the width.
    const StylingResult& result = m_engine.result();
    return !result.images.empty() || !result.math.empty() || m_engine.document().screenplay().has_value();
}

void RestyleScheduler::restyleForWidth()
{
    if (!m_view || !dependsOnWidth())
        return;
    const qreal width = m_view->columnWidth();
    if (width <= 0 || styler().columnWidth == width)
        return;
    styler().columnWidth = width;
    // A text styled whole restyles only the blocks fitted to the column; a pass still underway
    // starts again with the new width.
    if (!m_engine.isFullyStyled() || m_view->hasMarkedText()) {
        restyle(true);
        return;
    }
    followVisibleRange();
    const EngineUpdate update = m_engine.refitToColumn();
    m_presenter.showStyling(update.restyled, rangeInSight());
    emit restyled();
}

} // namespace bw
