/*
 * Paints callout boxes and quote bars behind text, measuring their ranges against the layout at
 * the moment of drawing. A range becomes the union of its line rectangles; a callout's frame is
 * derived from that, and its arrow area from the frame. draw() and the geometry queries share
 * these helpers, so the areas reported to callers match what is painted. The origin shifts layout
 * coordinates to the painter's, and nothing is stored between calls.
 */
#include "rendering/CalloutDrawing.h"

#include "layout/TextLayout.h"
#include "platform/SystemAppearance.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace bw::CalloutDrawing {

using SystemAppearance::SystemColor;

namespace {

// Keeps the frame bounded however wide the text container is.
constexpr qreal maximumBoxWidth = 10000;

// The union of the full line-fragment rectangles of the range's characters.
std::optional<QRectF> linesOf(TextRange range, const TextLayout& layout)
{
    // A range that reaches past the end of the text gives no rectangle, and the layout is not
    // asked about characters it does not have.
    if (range.isEmpty() || range.location < 0 || range.max() > layout.text()->length())
        return std::nullopt;
    // Uniting with a null rectangle yields the other one, so the start value does not drag the
    // union to the point 0, 0. Lines at 100–120 and 120–140 give 100–140.
    QRectF lines;
    layout.enumerateLineFragments(range, [&](const TextLayout::LineFragment& fragment) { lines |= fragment.rect; });
    if (lines.isEmpty())
        return std::nullopt;
    return lines;
}

QRectF frameOf(const QRectF& lines, const TextLayout& layout, QPointF origin)
{
    const qreal padding = layout.lineFragmentPadding();
    // The frame reaches 2 beyond the text on both sides and 8 above and below. With a container
    // 500 wide and a padding of 5 it runs from 3 to 497; lines from 100 to 140 give it a top of 92
    // and a height of 56.
    const qreal width = std::min(layout.containerWidth() - 2 * padding, maximumBoxWidth) + 4;
    return {origin.x() + padding - 2, origin.y() + lines.top() - 8, width, lines.height() + 16};
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(std::clamp<qreal>(alpha, 0, 1));
    return colour;
}

std::optional<QRectF> arrowAreaFor(const CalloutBox& box, const QRectF& frame, const TextLayout& layout, QPointF origin)
{
    // Only the first line counts, so the arrow stays beside it however tall the box is. A used
    // height of 20 gives an area 44 × 28. The frame already includes the horizontal origin; the
    // line does not include the vertical one. The range must have passed linesOf() first.
    const QRectF firstLine = layout.lineFragment(box.range.location).usedRect;
    return QRectF(frame.right() - 44, origin.y() + firstLine.top() - 4, 44, firstLine.height() + 8);
}

void drawArrow(QPainter& painter, bool folded, const QRectF& area, const QColor& colour)
{
    const QPointF c = area.center();
    QPainterPath chevron;
    // The same chevron in two directions: pointing right when folded, down when open.
    if (folded) {
        chevron.moveTo(c.x() - 2, c.y() - 4);
        chevron.lineTo(c.x() + 2, c.y());
        chevron.lineTo(c.x() - 2, c.y() + 4);
    } else {
        chevron.moveTo(c.x() - 4, c.y() - 2);
        chevron.lineTo(c.x(), c.y() + 2);
        chevron.lineTo(c.x() + 4, c.y() - 2);
    }
    QPen pen(colour, 1.75);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(chevron, pen);
}

void drawCallout(QPainter& painter, const QRectF& frame, const QColor& tint, qreal k)
{
    // The clip must not outlast this box, or it would cut off the ones drawn after it. It
    // intersects with the caller's clip and also rounds the left corners of the stripe.
    painter.save();
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 6, 6);
    painter.setClipPath(rounded, Qt::IntersectClip);
    // k scales both strengths alike: at 0.5 the fill drops from 0.12 to 0.06 and the stripe from
    // 0.8 to 0.4.
    painter.fillRect(frame, withAlpha(tint, 0.12 * k));
    painter.fillRect(QRectF(frame.left(), frame.top(), 3, frame.height()), withAlpha(tint, 0.8 * k));
    painter.restore();
}

void drawQuoteBar(QPainter& painter, qreal offset, const QRectF& lines, const TextLayout& layout, QPointF origin,
    const QColor& tint, qreal k)
{
    const QRectF bar(origin.x() + layout.lineFragmentPadding() + offset, origin.y() + lines.top() + 2, 3,
        std::max<qreal>(lines.height() - 4, 1));
    QPainterPath rounded;
    rounded.addRoundedRect(bar, 1.5, 1.5);
    painter.fillPath(rounded, withAlpha(tint, 0.45 * k));
}

} // namespace

QColor colour(MarkdownExtensions::CalloutTint tint, bool dark)
{
    using MarkdownExtensions::CalloutTint;
    // There is no default case, so a compiler can warn when a new tint lacks a colour. A value
    // outside the enumeration must not get here.
    switch (tint) {
    case CalloutTint::blue:
        return SystemAppearance::color(SystemColor::blue, dark);
    case CalloutTint::green:
        return SystemAppearance::color(SystemColor::green, dark);
    case CalloutTint::purple:
        return SystemAppearance::color(SystemColor::purple, dark);
    case CalloutTint::orange:
        return SystemAppearance::color(SystemColor::orange, dark);
    case CalloutTint::red:
        return SystemAppearance::color(SystemColor::red, dark);
    case CalloutTint::cyan:
        return SystemAppearance::color(SystemColor::teal, dark);
    case CalloutTint::gray:
        return SystemAppearance::color(SystemColor::gray, dark);
    }
    Q_UNREACHABLE();
}

std::optional<QRectF> rect(const CalloutBox& box, const TextLayout& layout, QPointF origin)
{
    const auto lines = linesOf(box.range, layout);
    if (!lines)
        return std::nullopt;
    return frameOf(*lines, layout, origin);
}

std::optional<QRectF> arrowArea(const CalloutBox& box, const TextLayout& layout, QPointF origin)
{
    // A quote bar cannot be folded from an arrow, so it has no area for one.
    if (box.quoteBar)
        return std::nullopt;
    const auto frame = rect(box, layout, origin);
    if (!frame)
        return std::nullopt;
    return arrowAreaFor(box, *frame, layout, origin);
}

void draw(QPainter& painter, const std::vector<CalloutBox>& boxes, const TextLayout& layout, QPointF origin,
    const DrawOptions& options)
{
    if (!painter.isActive())
        return;
    for (const CalloutBox& box : boxes) {
        const auto lines = linesOf(box.range, layout);
        if (!lines)
            continue;
        // Without a dimming test, or when it answers no, the box is drawn at full strength.
        const qreal k = options.dimmed && options.dimmed(box.range) ? options.dimOpacity : 1;
        const QColor tint = colour(box.tint, options.dark);
        if (box.quoteBar) {
            drawQuoteBar(painter, *box.quoteBar, *lines, layout, origin, tint, k);
            continue;
        }
        const QRectF frame = frameOf(*lines, layout, origin);
        drawCallout(painter, frame, tint, k);
        // arrowAreaFor() always returns a value, so it can be dereferenced unchecked.
        if (options.arrows)
            drawArrow(painter, box.folded, *arrowAreaFor(box, frame, layout, origin), withAlpha(tint, 0.9 * k));
    }
}

} // namespace bw::CalloutDrawing
