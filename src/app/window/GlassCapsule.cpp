/*
 * Paints a translucent capsule with a thin edge, taking both colours from the caller's palette and
 * restoring the painter afterwards.
 */
#include "app/window/GlassCapsule.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace bw::GlassCapsule {

namespace {

constexpr qreal kFillAlpha = 0.72;
constexpr qreal kHairlineAlpha = 0.14;

} // namespace

void paint(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    // The half-pixel inset centres the one-pixel edge on whole pixels inside the rectangle: a
    // height of 28 gives 27, radius 13.5.
    const QRectF shape = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = shape.height() / 2;
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    QColor fill = palette.color(QPalette::Window);
    fill.setAlphaF(kFillAlpha);
    QColor hairline = palette.color(QPalette::WindowText);
    hairline.setAlphaF(kHairlineAlpha);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.setPen(QPen(hairline, 1));
    painter.drawPath(path);
    painter.restore();
}

} // namespace bw::GlassCapsule
