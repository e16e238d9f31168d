/*
 * Turns mouse events into caret moves, selections, link and checkbox actions, and delayed bubbles
 * for footnotes and comments. A press or double click stores an origin range and a granularity;
 * later moves and the auto-scroll timer extend the selection from that origin until the release. A
 * press inside the selection or on a link is only remembered, then settled by a drag or by the
 * release. Moves with no button down choose the cursor and schedule one bubble at a time, which
 * closeFootnote cancels whether it is waiting or showing.
 */
#include "editor/view/TextViewPointer.h"

#include "document/CommentThreads.h"
#include "editor/popups/BubbleWindow.h"
#include "editor/popups/CommentHits.h"
#include "editor/popups/LinkMenuHandling.h"
#include "editor/view/TextViewClipboard.h"
#include "editor/view/TextViewCompletions.h"
#include "editor/view/TextViewDrops.h"
#include "layout/TextLayout.h"
#include "text/LineRule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

namespace bw {

namespace {

// How often a drag past the viewport's edge scrolls, in milliseconds.
constexpr int kAutoScrollInterval = 50;

} // namespace

TextViewPointer::TextViewPointer(
    MarkdownTextView& view, TextViewClipboard& clipboard, TextViewDrops& drops, TextViewCompletions& completions)
    : m_view(view)
    , m_clipboard(clipboard)
    , m_drops(drops)
    , m_completions(completions)
{
    m_bubbleTimer.setSingleShot(true);
    m_bubbleTimer.setInterval(MarkdownTextView::bubbleDelay);
    QObject::connect(&m_bubbleTimer, &QTimer::timeout, &m_bubbleTimer, [this] {
        // The callable is moved into a local before it runs, so it stays alive even if
        // m_openBubble is cleared meanwhile, and one timeout cannot open it twice.
        if (auto open = std::exchange(m_openBubble, {}))
            open();
    });
}

TextViewPointer::~TextViewPointer() = default;

// Presses and drags

bool TextViewPointer::press(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        m_view.commitComposition();
        m_clipboard.pasteSelectionAt(event->position());
        event->accept();
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return false;
    m_view.commitComposition();
    m_completions.close();
    // Whatever an earlier press left pending is dropped first, so this press's release cannot act
    // on an old link or an old drag.
    m_pressedLink.reset();
    m_dragStart.reset();
    // A press on a checkbox, fold arrow or footnote mark ends here, before the click count, the
    // caret or the selection is touched.
    if (handleSpecialPress(event)) {
        event->accept();
        return true;
    }
    const QPointF point = event->position();
    const std::optional<qsizetype> index = m_view.characterIndex(point);
    if (index)
        if (const auto link = linkAt(*index))
            m_pressedLink = PressedLink{*link, *index, point};
    const qint64 now = event->timestamp();
    // A third click is a plain press that comes soon enough and near enough after doubleClick set
    // the count to 2. With a 400 ms interval, a double click at 1000 and a press at 1300 select
    // the paragraph; a press at 1500 starts over at 1. A fourth press also starts over, because
    // the count is then 3.
    const bool tripled = m_clickCount == 2 && now - m_lastClickTime < QGuiApplication::styleHints()->mouseDoubleClickInterval()
        && (point - m_lastClickPoint).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    m_clickCount = tripled ? 3 : 1;
    m_lastClickTime = now;
    m_lastClickPoint = point;
    m_selectingByMouse = true;
    m_view.setGoalX(std::nullopt);
    const TextCaret caret = m_view.caretAtViewport(point);
    const TextRange selection = m_view.selectedRange();
    // The range is half-open: with a selection at 5 of length 3, a press on 5, 6 or 7 may start a
    // drag, and one on 8 places the caret.
    if (!tripled && !(event->modifiers() & Qt::ShiftModifier) && index && !selection.isEmpty()
        && *index >= selection.location && *index < selection.max()) {
        // Perhaps the start of a drag: the selection stays until the button is released.
        m_dragStart = point;
        // Kept false so that move does not extend the selection while the drag is undecided.
        m_selectingByMouse = false;
        return true;
    }
    if (tripled) {
        m_granularity = Granularity::paragraph;
        m_dragOrigin = LineRule::paragraphRange(m_view.text(), {caret.position, 0});
        m_view.select(m_dragOrigin.location, {m_dragOrigin.max(), false});
    } else if (event->modifiers() & Qt::ShiftModifier) {
        m_granularity = Granularity::character;
        // The origin is the anchor already in place, so dragging on after a Shift press keeps the
        // same fixed end.
        m_dragOrigin = {m_view.anchorPosition(), 0};
        m_view.moveTo(caret, true);
    } else {
        m_granularity = Granularity::character;
        m_dragOrigin = {caret.position, 0};
        m_view.moveTo(caret, false);
    }
    return true;
}

bool TextViewPointer::doubleClick(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    // Lets the next press count as the third click.
    m_clickCount = 2;
    m_lastClickTime = event->timestamp();
    m_lastClickPoint = event->position();
    m_selectingByMouse = true;
    m_granularity = Granularity::word;
    m_dragOrigin = m_view.wordAtViewport(event->position());
    m_view.select(m_dragOrigin.location, {m_dragOrigin.max(), false});
    return true;
}

// The origin unit stays selected whichever way the drag goes. With the word 10 to 15 as origin,
// dragging to a word at 20 to 24 selects from 10 to 24; dragging back to a word at 3 makes 15 the
// anchor and 3 the moving end. The larger of the two ends is taken so that a unit ending inside
// the origin does not shrink it.
void TextViewPointer::extendByMouse(QPointF viewportPoint)
{
    const TextCaret caret = m_view.caretAtViewport(viewportPoint);
    TextRange unit{caret.position, 0};
    if (m_granularity == Granularity::word)
        unit = m_view.wordAtViewport(viewportPoint);
    else if (m_granularity == Granularity::paragraph)
        unit = LineRule::paragraphRange(m_view.text(), {caret.position, 0});
    if (unit.location < m_dragOrigin.location)
        m_view.select(m_dragOrigin.max(), {unit.location, false});
    else if (m_granularity == Granularity::character)
        m_view.select(m_dragOrigin.location, caret);
    else
        m_view.select(m_dragOrigin.location, {std::max(unit.max(), m_dragOrigin.max()), false});
}

bool TextViewPointer::move(QMouseEvent* event)
{
    if (m_dragStart && (event->buttons() & Qt::LeftButton)) {
        if ((event->position() - *m_dragStart).manhattanLength() >= QGuiApplication::styleHints()->startDragDistance()) {
            // Both are cleared before the drag starts, so a later release neither places the caret
            // nor follows the link.
            m_dragStart.reset();
            m_pressedLink.reset();
            m_drops.startDrag();
        }
        return true;
    }
    // Hover work is done only with no button down, so selecting across a footnote mark schedules
    // no bubble.
    if (event->buttons() == Qt::NoButton)
        pointerMoved(event->position());
    if (!m_selectingByMouse || !(event->buttons() & Qt::LeftButton))
        return false;
    m_lastMousePoint = event->position();
    const qreal y = m_lastMousePoint.y();
    if (y < 0 || y > m_view.viewport()->height()) {
        // Starting a running timer again at every move would keep putting off its next tick. Its
        // events go to the view, and autoScroll recognises them by the id.
        if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(kAutoScrollInterval, &m_view);
    } else {
        m_autoScrollTimer.stop();
    }
    extendByMouse(m_lastMousePoint);
    return true;
}

void TextViewPointer::release(QMouseEvent* event)
{
    m_selectingByMouse = false;
    m_autoScrollTimer.stop();
    if (event->button() != Qt::LeftButton)
        return;
    if (std::exchange(m_dragStart, std::nullopt))
        m_view.moveTo(m_view.caretAtViewport(event->position()), false);
    const auto pressed = std::exchange(m_pressedLink, std::nullopt);
    // A release farther from the press than the drag distance ended a selection that began on the
    // link, so the link is not followed.
    if (pressed
        && (event->position() - pressed->point).manhattanLength() < QGuiApplication::styleHints()->startDragDistance()) {
        const bool handled = m_view.client()->linkClicked(pressed->link, pressed->index);
        // The client has the first say; Ctrl, read at the release, opens the link only when the
        // client leaves the click unhandled.
        if (!handled && (event->modifiers() & Qt::ControlModifier))
            m_view.client()->openLink(pressed->link);
    }
}

bool TextViewPointer::autoScroll(int timerId)
{
    if (timerId != m_autoScrollTimer.timerId())
        return false;
    const qreal y = m_lastMousePoint.y();
    // The farther out the pointer, the faster the scroll: in a viewport 600 high, y = -12 moves up
    // by 12 a tick and y = 630 moves down by 30.
    const qreal over = y < 0 ? y : y - m_view.viewport()->height();
    if (over == 0) {
        m_autoScrollTimer.stop();
        return true;
    }
    m_view.setScrollY(m_view.scrollY() + over);
    // The pointer may be still, but after the scroll other text lies under it, so the selection
    // has to be extended again.
    extendByMouse(m_lastMousePoint);
    return true;
}

bool TextViewPointer::handleSpecialPress(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (const auto box = m_view.calloutArrow(point)) {
        m_view.client()->calloutFoldClicked(box->range.location);
        return true;
    }
    if (const auto hit = footnoteHit(point)) {
        closeFootnote();
        // A mark with no note still consumes the press; the caret then stays where it is.
        if (const auto location = FootnoteHits::noteLocation(hit->label, m_view.text(), currentCodeRanges())) {
            m_view.setSelectedRange({*location, 0});
            m_view.scrollRangeToVisible({*location, 0});
            m_view.setFocus(Qt::MouseFocusReason);
        }
        return true;
    }
    const auto index = m_view.characterIndex(point);
    if (!index)
        return false;
    for (const TextRange& box : m_view.canvas().checkboxHitRanges) {
        if (*index >= box.location && *index < box.max()) {
            m_view.client()->checkboxClicked(box.location);
            return true;
        }
    }
    return false;
}

// Hover

bool TextViewPointer::claimsArrow(QPointF viewportPoint) const
{
    const auto outlineButton = m_view.client()->outlineButtonZone();
    return !m_view.textCursorArea().contains(viewportPoint) || (outlineButton && outlineButton->contains(viewportPoint))
        || m_view.isOverCheckbox(viewportPoint);
}

std::optional<QString> TextViewPointer::linkAt(qsizetype index) const
{
    return m_view.canvas().layout().text()->attributesAt(index).link;
}

std::vector<TextRange> TextViewPointer::currentCodeRanges() const
{
    // Asked afresh at each use, so the ranges fit the text as it is when a bubble opens, not as it
    // was when the bubble was scheduled.
    return m_view.client()->codeRangesIn(m_view.text());
}

void TextViewPointer::pointerMoved(QPointF viewportPoint)
{
    QWidget* viewport = m_view.viewport();
    if (claimsArrow(viewportPoint)) {
        viewport->setCursor(Qt::ArrowCursor);
        return;
    }
    if (const auto hit = footnoteHit(viewportPoint)) {
        viewport->setCursor(Qt::PointingHandCursor);
        showFootnote(*hit);
        return;
    }
    // Set before the comment test because commented words keep the I-beam, even over a link; the
    // hand for links and fold arrows is chosen further down.
    viewport->setCursor(Qt::IBeamCursor);
    if (const auto hit = commentHit(viewportPoint)) {
        showComments(*hit);
        return;
    }
    closeFootnote();
    const auto index = m_view.characterIndex(viewportPoint);
    if (m_view.calloutArrow(viewportPoint) || (index && linkAt(*index)))
        viewport->setCursor(Qt::PointingHandCursor);
}

// Bubbles

std::optional<FootnoteHits::Hit> TextViewPointer::footnoteHit(QPointF viewportPoint) const
{
    if (m_view.text().isEmpty())
        return std::nullopt;
    const TextLayout& layout = m_view.canvas().layout();
    const QPointF point = m_view.canvasPoint(viewportPoint) - m_view.textContainerOrigin();
    // Only the lines between two points 40 up and left and 40 down and right of the pointer are
    // searched, not the whole text. The two indexes may come out in either order, so the smaller
    // picks the first line and the larger the last.
    const qsizetype first = layout.characterIndexAt(point - QPointF(40, 40));
    const qsizetype last = layout.characterIndexAt(point + QPointF(40, 40));
    const qsizetype start = layout.lineFragment(std::min(first, last)).characters.location;
    const qsizetype end = layout.lineFragment(std::max(first, last)).characters.max();
    if (end <= start)
        return std::nullopt;
    return FootnoteHits::hit(point, layout, {start, end - start});
}

std::optional<MarkdownTextView::CommentHit> TextViewPointer::commentHit(QPointF viewportPoint) const
{
    const auto index = m_view.characterIndex(viewportPoint);
    if (!index)
        return std::nullopt;
    const TextLayout& layout = m_view.canvas().layout();
    const AttributedText& styled = *layout.text();
    const auto commented = [&](qsizetype at) { return styled.attributesAt(at).commentThread.value_or(false); };
    if (!commented(*index))
        return std::nullopt;
    TextRange run;
    styled.attributesAt(*index, &run);
    qsizetype start = run.location;
    qsizetype end = run.max();
    // Other attributes can split commented words into several runs, so neighbouring commented runs
    // are joined. From index 16 in runs 10 to 14, 14 to 20 and 20 to 25, the start moves back to
    // 10 and the end on to 25.
    while (start > 0 && commented(start - 1)) {
        styled.attributesAt(start - 1, &run);
        start = run.location;
    }
    while (end < styled.length() && commented(end)) {
        styled.attributesAt(end, &run);
        end = run.max();
    }
    const TextRange words{start, end - start};
    const TextRange line = layout.lineFragment(*index).characters;
    const qsizetype from = std::max(words.location, line.location);
    const qsizetype to = std::min(words.max(), line.max());
    const QRectF bounds = layout.boundingRect({from, std::max<qsizetype>(to - from, 0)});
    return MarkdownTextView::CommentHit{words, m_view.viewportRect(bounds.translated(m_view.textContainerOrigin()))};
}

void TextViewPointer::scheduleBubble(TextRange range, std::function<void()> open)
{
    // Moving within the same range does not restart the delay or reopen the bubble.
    if (m_bubbleShown == range)
        return;
    // Has to come before the assignments below, since it clears both of them.
    closeFootnote();
    m_bubbleShown = range;
    m_openBubble = std::move(open);
    m_bubbleTimer.start();
}

void TextViewPointer::showFootnote(const FootnoteHits::Hit& hit)
{
    // The hit is captured by copy because the callback runs after the caller's hit is gone.
    scheduleBubble(hit.range, [this, hit] {
        if (m_bubbleShown != hit.range)
            return;
        TextAttributes attributes;
        attributes.font = CommentHits::regularFont();
        attributes.foregroundColor = QGuiApplication::palette().color(QPalette::Text);
        const AttributedText note(FootnoteHits::note(hit.label, m_view.text(), currentCodeRanges()), attributes);
        // The mark's rectangle is in text container coordinates, so it is shifted by the
        // container's origin and then mapped to the viewport, with 3 added above and below.
        presentBubble(
            note, m_view.viewportRect(hit.rect.adjusted(0, -3, 0, 3).translated(m_view.textContainerOrigin())));
    });
}

void TextViewPointer::showComments(const MarkdownTextView::CommentHit& hit)
{
    scheduleBubble(hit.words, [this, hit] {
        if (m_bubbleShown != hit.words)
            return;
        const auto thread = CommentThreads::thread(hit.words.location, m_view.text(), currentCodeRanges());
        // No bubble opens here, yet m_bubbleShown stays set, so resting on the same words does not
        // look the thread up again.
        if (!thread || thread->entries.empty())
            return;
        // Unlike a footnote's, this rectangle is already in viewport coordinates.
        presentBubble(CommentHits::bubbleText(*thread), hit.rect.adjusted(0, -2, 0, 2));
    });
}

void TextViewPointer::presentBubble(const AttributedText& content, const QRectF& anchor)
{
    if (m_bubble)
        m_bubble->close();
    // The view is the parent and deletes the window at the latest with itself; the QPointer turns
    // null if it is deleted sooner.
    m_bubble = new BubbleWindow(content, &m_view);
    const QRect rect = anchor.toAlignedRect();
    m_bubble->showBeside(QRect(m_view.viewport()->mapToGlobal(rect.topLeft()), rect.size()));
}

// Serves comment bubbles as well. Clearing the range lets the same mark or words schedule a bubble
// again.
void TextViewPointer::closeFootnote()
{
    m_bubbleTimer.stop();
    m_openBubble = {};
    m_bubbleShown.reset();
    if (m_bubble)
        m_bubble->close();
    m_bubble = nullptr;
}

BubbleWindow* TextViewPointer::bubble() const
{
    return m_bubble && m_bubble->isVisible() ? m_bubble.data() : nullptr;
}

// The context menu

std::unique_ptr<QMenu> TextViewPointer::contextMenu(QPointF viewportPoint)
{
    MarkdownTextView* view = &m_view;
    // The view is the parent, but the returned pointer owns the menu; deleting the menu takes it
    // off the view's children.
    auto menu = std::make_unique<QMenu>(view);
    const auto add = [&](const QString& title, bool enabled, void (MarkdownTextView::*action)()) {
        QAction* item = menu->addAction(title, view, action);
        item->setEnabled(enabled);
        return item;
    };
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    const bool hasContent = clipboard && !clipboard->formats().isEmpty();
    add(MarkdownTextView::tr("Undo"), view->canUndo(), &MarkdownTextView::undo);
    add(MarkdownTextView::tr("Redo"), view->canRedo(), &MarkdownTextView::redo);
    menu->addSeparator();
    add(MarkdownTextView::tr("Cut"), view->hasSelectedText(), &MarkdownTextView::cut);
    add(MarkdownTextView::tr("Copy"), view->hasSelectedText(), &MarkdownTextView::copy);
    add(MarkdownTextView::tr("Paste"), view->canPaste() && hasContent, &MarkdownTextView::paste);
    add(MarkdownTextView::tr("Delete"), view->hasSelectedText(), &MarkdownTextView::deleteSelection);
    menu->addSeparator();
    add(MarkdownTextView::tr("Select All"), !view->text().isEmpty(), &MarkdownTextView::selectAll);
    // With no character under the pointer, the text position for that point stands in.
    const qsizetype index = view->characterIndex(viewportPoint).value_or(view->pointToPosition(viewportPoint));
    if (view->client()->linkMenu()) {
        menu->addSeparator();
        // Each item carries the index its menu was opened at, so nothing of one menu outlives it.
        menu->addAction(MarkdownTextView::tr("Edit Link…"), view, [view, index] {
            // The handler is asked for again when the item is chosen, as it may be gone by then.
            if (LinkMenuHandling* links = view->client()->linkMenu())
                links->editLinkFromMenu(index);
        });
        menu->addAction(MarkdownTextView::tr("Remove Link"), view, [view, index] {
            LinkMenuHandling* links = view->client()->linkMenu();
            // The beep tells the user that no link was removed.
            if (!links || !links->removeLinkFromMenu(index))
                view->beep();
        });
    }
    view->client()->addContextMenuItems(*menu, index);
    return menu;
}

} // namespace bw
