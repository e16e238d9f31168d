/*
 * Paints typeset boxes and combines them into larger ones. place copies another box's drawing at
 * an offset and leaves the metrics alone; append uses it to extend a row and grow the metrics, and
 * raise shifts a finished drawing against its baseline. Points run downwards, so upward distances
 * are negated before they reach a point or rectangle. draw paints fills, glyphs, rules and strokes
 * in that order, and toImage runs it on a bitmap of its own.
 */
#include "MathBox.h"

#include "MathFont.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace bw::math {

void MathBox::draw(QPainter* painter, QPointF baselineOrigin) const
{
    const MathFont* font = MathFont::shared();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Rule& fill : fills)
        painter->fillRect(fill.rect.translated(baselineOrigin), fill.colour);
    const QTransform base = painter->transform();
    if (font) {
        const qreal units = font->unitsPerEm();
        for (const Glyph& glyph : glyphs) {
            const QPointF at = baselineOrigin + glyph.origin;
            const qreal scale = glyph.size / units;
            // Outlines are in design units with y upwards, so the matrix scales by size / units
            // and flips y; base comes second to keep the caller's own transform. At size 10 and
            // 1000 units, (500, 700) lands 5 right of and 7 above the glyph's origin.
            painter->setTransform(QTransform(scale, 0, 0, -scale, at.x(), at.y()) * base);
            painter->fillPath(font->outline(glyph.glyph), glyph.colour);
        }
    }
    // Rules and strokes are in points, so the last glyph's matrix must go first.
    painter->setTransform(base);
    for (const Rule& rule : rules)
        painter->fillRect(rule.rect.translated(baselineOrigin), rule.colour);
    for (const Stroke& stroke : strokes) {
        painter->setPen(QPen(stroke.colour, stroke.width, Qt::SolidLine, Qt::FlatCap));
        painter->drawLine(stroke.line.translated(baselineOrigin));
    }
    painter->restore();
}

QImage MathBox::toImage(qreal scale) const
{
    const int w = static_cast<int>(std::ceil(width * scale));
    const int h = static_cast<int>(std::ceil(height() * scale));
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is changed and returned.
        QPainter painter(&image);
        painter.scale(scale, scale);
        draw(&painter, QPointF(0, ascent));
    }
    // Set after painting, because a painter scales by the image's ratio itself and the drawing
    // would be enlarged twice.
    image.setDevicePixelRatio(scale);
    return image;
}

void MathBox::place(const MathBox& other, qreal x, qreal rise)
{
    const QPointF offset(x, -rise);
    // Elements are copied by value, so the other box stays as it was. It must not be this box, as
    // push_back would invalidate the loop over its own list.
    for (Glyph glyph : other.glyphs) {
        glyph.origin += offset;
        glyphs.push_back(glyph);
    }
    for (Rule rule : other.rules) {
        rule.rect.translate(offset);
        rules.push_back(rule);
    }
    for (Rule fill : other.fills) {
        fill.rect.translate(offset);
        fills.push_back(fill);
    }
    for (Stroke stroke : other.strokes) {
        stroke.line.translate(offset);
        strokes.push_back(stroke);
    }
}

void MathBox::append(const MathBox& other)
{
    // place needs the old width as its offset, so it comes before the width grows.
    place(other, width, 0);
    width += other.width;
    ascent = std::max(ascent, other.ascent);
    descent = std::max(descent, other.descent);
}

void MathBox::addRule(const QRectF& rect, const QColor& colour)
{
    rules.push_back({rect, colour});
}

void MathBox::raise(qreal rise)
{
    if (rise == 0)
        return;
    for (Glyph& glyph : glyphs)
        glyph.origin.ry() -= rise;
    for (Rule& rule : rules)
        rule.rect.translate(0, -rise);
    for (Stroke& stroke : strokes)
        stroke.line.translate(0, -rise);
    for (Rule& fill : fills)
        fill.rect.translate(0, -rise);
    // The height stays the same: 7 above and 3 below, raised by 2, become 9 and 1. The descent may
    // turn negative.
    ascent += rise;
    descent -= rise;
}

} // namespace bw::math
