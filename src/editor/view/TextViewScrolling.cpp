#include "editor/view/TextViewScrolling.h"

#include "canvas/TextCanvas.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "text/StepCounts.h"

#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

// Scroll positions are whole pixels: closer than this, the text stands where it should.
constexpr qreal scrollTolerance = 0.5;

} // namespace

TextViewScrolling::TextViewScrolling(MarkdownTextView& view)
    : QObject(&view)
    , m_view(view)
{
    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &TextViewScrolling::layOutSlice);
}

TextViewScrolling::Anchor TextViewScrolling::anchor() const
{
    if (m_view.text().isEmpty())
        return {};
    const qreal top = m_view.scrollY() - m_view.textContainerOrigin().y();
    const TextCanvas& canvas = m_view.canvas();
    const qsizetype character = canvas.layout().characterIndexAt({0, std::max<qreal>(top, 0)});
    return {character, canvas.lineRect(character).top() - m_view.scrollY()};
}

bool TextViewScrolling::stands(const Anchor& anchor) const
{
    return std::abs(m_view.canvas().lineRect(anchor.character).top() - m_view.scrollY() - anchor.offset)
        <= scrollTolerance;
}

void TextViewScrolling::scrolled()
{
    // A move that holds the text leaves the held anchor where it stood: nothing more to hold.
    if (m_view.text().isEmpty() || (m_heldAnchor && stands(*m_heldAnchor)))
        return;
    holdText(anchor());
}

void TextViewScrolling::textChanged()
{
    m_heldAnchor.reset();
    // Each change starts the pause again; the first slice after it goes back to back-to-back slices.
    m_layoutTimer.setInterval(m_typingPause);
    if (m_layoutTimer.isActive())
        m_layoutTimer.start();
}

void TextViewScrolling::holdWhile(const std::function<void()>& change)
{
    const Anchor held = m_heldAnchor.value_or(anchor());
    change();
    holdText(held);
    updateScrollBars();
}

void TextViewScrolling::holdBeforePaint(const QPaintEvent& event)
{
    if (!m_heldAnchor || stands(*m_heldAnchor))
        return;
    // Scrolling the viewport now would paint it again from inside this paint.
    const QSignalBlocker quiet(m_view.verticalScrollBar());
    holdText(*m_heldAnchor);
    if (event.rect() != m_view.viewport()->rect())
        m_view.viewport()->update();
}

void TextViewScrolling::painted()
{
    if (!m_layoutTimer.isActive() && m_view.engine().isFullyStyled() && !m_view.canvas().layout().isFullyLaidOut())
        m_layoutTimer.start();
    if (!m_heldAnchor && !m_view.text().isEmpty())
        m_heldAnchor = anchor();
}

void TextViewScrolling::holdText(const Anchor& anchor)
{
    // Held before the first move: the scroll it makes finds the text where it is held.
    m_heldAnchor = anchor;
    // Laying out the lines painting reads above the top moves the anchor, and holding the anchor
    // moves the top: a few rounds settle it.
    for (int round = 0; round < 3; ++round) {
        restore(anchor);
        m_view.canvas().layOutDrawnLines(
            QRectF(0, m_view.scrollY(), m_view.viewport()->width(), m_view.viewport()->height()));
        if (stands(anchor))
            break;
    }
}

void TextViewScrolling::restore(const Anchor& anchor)
{
    if (m_view.text().isEmpty())
        return;
    updateScrollBars();
    const qreal target = m_view.canvas().lineRect(anchor.character).top() - anchor.offset;
    if (std::abs(target - m_view.scrollY()) > scrollTolerance)
        m_view.setScrollY(target);
}

void TextViewScrolling::layOutSlice()
{
    m_layoutTimer.setInterval(0);
    TextLayout& layout = m_view.canvas().layout();
    // Paragraphs laid out ahead of a styling pass would be laid out again once it reaches them,
    // and a turn of both would hold the event loop for two slices: the paint after the pass's
    // last slice starts the layout again.
    if (layout.isFullyLaidOut() || !m_view.engine().isFullyStyled()) {
        m_layoutTimer.stop();
        return;
    }
    // The anchor of the last frame, not one taken afresh: each would round the offset again.
    const Anchor held = m_heldAnchor.value_or(anchor());
    layout.setVisibleRect(QRectF(
        0, m_view.scrollY() - m_view.textContainerOrigin().y(), m_view.columnWidth(), m_view.viewport()->height()));
    const bool more = layout.layOutSlice(4);
    holdText(held);
    if (laidOutSlice)
        laidOutSlice();
    if (!more)
        m_layoutTimer.stop();
}

void TextViewScrolling::updateScrollBars()
{
    QScrollBar& bar = *m_view.verticalScrollBar();
    const int height = m_view.viewport()->height();
    const int minimum = -int(std::lround(m_view.topContentInset()));
    const int maximum = std::max(minimum, int(std::ceil(m_view.canvas().documentHeight())) - height);
    bar.setRange(minimum, maximum);
    bar.setPageStep(height);
}

void TextViewScrolling::scrollToTopOfText()
{
    const qreal inset = m_view.topContentInset();
    m_view.setScrollY(
        std::max(-inset, m_view.textContainerOrigin().y() - m_view.canvas().theme.verticalPadding - inset));
}

void TextViewScrolling::centerCaretForTypewriter()
{
    BW_COUNT_STEP("centerCaretForTypewriter");
    const QString& text = m_view.text();
    if (!m_view.isTypewriterScrolling() || !m_view.selectedRange().isEmpty() || text.isEmpty())
        return;
    const QRectF line = m_view.canvas().lineRect(std::min(m_view.activePosition(), text.size()));
    const qreal top = m_view.scrollY();
    const qreal visibleMid = top + m_view.viewport()->height() * 0.5;
    scrollTo(std::max(-m_view.topContentInset(), top + (line.center().y() - visibleMid)));
}

void TextViewScrolling::scrollRangeToVisible(TextRange range)
{
    if (m_view.isTypewriterScrolling()) {
        centerCaretForTypewriter();
        return;
    }
    const TextCanvas& canvas = m_view.canvas();
    const QRectF line = canvas.lineRect(std::min(range.location, m_view.text().size()));
    const qreal margin = std::min(canvas.theme.verticalPadding, line.height());
    const qreal top = m_view.scrollY();
    const qreal bottom = top + m_view.viewport()->height();
    qreal target = top;
    if (bottom < line.bottom() + margin)
        target = top + (line.bottom() + margin - bottom);
    else if (top > line.top() - margin)
        target = line.top() - margin;
    else
        return;
    scrollTo(std::max(-m_view.topContentInset(), target));
}

void TextViewScrolling::scrollTo(qreal y)
{
    if (std::abs(y - m_view.scrollY()) <= scrollTolerance)
        return;
    updateScrollBars();
    m_view.setScrollY(y);
}

} // namespace bw
