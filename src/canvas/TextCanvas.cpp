#include "canvas/TextCanvas.h"

#include "platform/TextLayout.h"
#include "platform/TextNavigation.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bw {

TextCanvas::TextCanvas(TextLayout& layout)
    : theme(MarkdownTheme::current(false))
    , m_layout(&layout)
{
}

bool TextCanvas::updateMeasureInset(qreal viewWidth, qreal visibleHeight)
{
    m_input.viewWidth = viewWidth;
    m_input.visibleHeight = visibleHeight;
    m_input.contentWidth = theme.contentWidth();
    m_input.minimumHorizontalPadding = theme.minimumHorizontalPadding;
    m_input.verticalPadding = theme.verticalPadding;
    m_input.isPrinting = isPrinting;
    m_input.isTypewriterScrolling = isTypewriterScrolling;
    const ColumnGeometry geometry = ColumnGeometry::compute(m_input);
    const qreal containerWidth = geometry.containerWidth(viewWidth);
    if (std::abs(geometry.horizontalInset - m_geometry.horizontalInset) > 0.5
        || std::abs(containerWidth - m_layout->containerWidth()) > 0.5)
        m_layout->setContainerWidth(containerWidth);
    m_geometry = geometry;

    const qreal width = columnWidth();
    if (std::abs(width - m_reportedColumnWidth) <= 0.5)
        return false;
    m_reportedColumnWidth = width;
    return true;
}

qreal TextCanvas::topRoom(bool typewriter) const
{
    return ColumnGeometry::roomAbove(m_input, typewriter);
}

QPointF TextCanvas::textContainerOrigin() const
{
    return {m_geometry.horizontalInset, m_geometry.topRoom};
}

qreal TextCanvas::columnWidth() const
{
    return std::max<qreal>(m_layout->containerWidth() - 2 * m_layout->lineFragmentPadding(), 0);
}

qreal TextCanvas::documentHeight() const
{
    return m_geometry.topRoom + m_layout->estimatedHeight() + m_geometry.bottomRoom;
}

QRectF TextCanvas::caretRect(TextCaret caret, qreal width) const
{
    return TextNavigation::caretRect(*m_layout, caret, width).translated(textContainerOrigin());
}

QRectF TextCanvas::lineRect(qsizetype index) const
{
    const qsizetype clamped = std::clamp<qsizetype>(index, 0, m_layout->text()->length());
    return m_layout->lineFragment(clamped).rect.translated(textContainerOrigin());
}

bool TextCanvas::isPromptVisible() const
{
    return m_layout->text()->length() == 0 && !writingPrompt.isEmpty();
}

void TextCanvas::paint(QPainter& painter, const QRectF& clip) const
{
    paint(painter, clip, Overlay{});
}

void TextCanvas::paint(QPainter& painter, const QRectF& clip, const Overlay& overlay) const
{
    painter.fillRect(clip, theme.backgroundColor.isValid() ? theme.backgroundColor : QColor(Qt::white));
    TextLayout::PaintOptions options;
    options.selection = overlay.selection;
    options.selectionColor = overlay.selectionColor;
    options.focusRange = focusRange;
    options.dimOpacity = theme.focusDimOpacity;
    const QPointF origin = textContainerOrigin();
    paintFindMatches(painter, clip, overlay);
    m_layout->paint(painter, origin, clip, options);

    if (isPromptVisible()) {
        painter.save();
        painter.setFont(theme.bodyFont);
        painter.setPen(theme.syntaxColor);
        const QRectF line = m_layout->caretRect(0);
        painter.drawText(QRectF(origin.x() + line.left(), origin.y() + line.top(), columnWidth(), line.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, writingPrompt);
        painter.restore();
    }
    if (overlay.caret) {
        const QRectF caret = caretRect(*overlay.caret, overlay.caretWidth);
        if (caret.intersects(clip))
            painter.fillRect(caret, overlay.caretColor);
    }
}

void TextCanvas::paintFindMatches(QPainter& painter, const QRectF& clip, const Overlay& overlay) const
{
    if (!overlay.findMatches || (overlay.findMatches->empty() && !overlay.currentFindMatch)
        || m_layout->text()->length() == 0)
        return;
    const QPointF origin = textContainerOrigin();
    // Only the matches of the characters inside the clip: a long document can hold thousands.
    const qsizetype first = m_layout->characterIndexAt(clip.topLeft() - origin);
    const qsizetype last = m_layout->characterIndexAt(clip.bottomRight() - origin);
    const auto paintRange = [&](TextRange range, const QColor& color) {
        for (const QRectF& rect : m_layout->selectionRects(range))
            painter.fillRect(rect.translated(origin), color);
    };
    const std::vector<TextRange>& matches = *overlay.findMatches;
    auto match = std::lower_bound(matches.begin(), matches.end(), first,
        [](TextRange range, qsizetype location) { return range.max() < location; });
    for (; match != matches.end() && match->location <= last; ++match)
        if (*match != overlay.currentFindMatch)
            paintRange(*match, theme.findColor);
    if (overlay.currentFindMatch)
        paintRange(*overlay.currentFindMatch, theme.currentFindColor);
}

} // namespace bw
