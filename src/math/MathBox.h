#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

namespace bw::math {

// A typeset formula (or a piece of one while it is being laid out): its size in points around
// a baseline, and the glyphs and rules that draw it. Coordinates run right and down from the
// left end of the baseline.
class MathBox {
public:
    struct Glyph {
        quint32 glyph = 0;
        qreal size = 0; // font size in points
        QPointF origin;
        QColor colour;
    };
    struct Rule {
        QRectF rect;
        QColor colour;
    };
    struct Stroke {
        QLineF line;
        qreal width = 0;
        QColor colour;
    };

    qreal width = 0;
    qreal ascent = 0; // above the baseline
    qreal descent = 0; // below the baseline, positive downwards
    std::vector<Glyph> glyphs;
    std::vector<Rule> fills; // drawn first, under the glyphs
    std::vector<Rule> rules;
    std::vector<Stroke> strokes;

    qreal height() const { return ascent + descent; }

    // Draws the formula with the left end of its baseline at the given point.
    void draw(QPainter* painter, QPointF baselineOrigin) const;
    // The formula on a transparent image of ceil(width × scale) by ceil(height × scale) pixels,
    // with that device pixel ratio, so that its size in points is the formula's.
    QImage toImage(qreal scale) const;

    // Adds another box's drawing with its baseline origin at (x, −rise) of this one; the
    // metrics of this box are the caller's to set.
    void place(const MathBox& other, qreal x, qreal rise);
    // Adds another box at the end of this one, on the same baseline, and grows the metrics.
    void append(const MathBox& other);
    void addRule(const QRectF& rect, const QColor& colour);
    // Moves the drawing so that the box's baseline sits `rise` higher, adjusting the metrics.
    void raise(qreal rise);
};

} // namespace bw::math
