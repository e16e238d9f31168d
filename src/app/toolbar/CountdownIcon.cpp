/*
 * Draws the timer's icons in memory on a 16 by 16 logical square. wedge paints a black ring and,
 * for a fraction above zero, a filled sector on a clear image. wedgeIcon uses that image as a
 * mask, recolours it and collects one pixmap for each pixel ratio, while clock takes its drawing
 * from ToolbarIcons.
 */
#include "app/toolbar/CountdownIcon.h"

#include "app/toolbar/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace bw::CountdownIcon {

QIcon clock(const QColor& tint)
{
    return ToolbarIcons::icon(QStringLiteral("timer"), QString(), tint);
}

QImage wedge(double fraction, qreal devicePixelRatio)
{
    QImage image(QSize(side, side) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(side / 2.0, side / 2.0);
    // Half the 1.5 pen width comes off, so the ring's outer edge just touches the border: 8 - 0.75
    // = 7.25.
    const qreal radius = side * 0.5 - 0.75;
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawEllipse(centre, radius, radius);
    if (fraction > 0) {
        const qreal outer = radius + 0.75;
        const QRectF bounds(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        if (fraction >= 1) {
            painter.drawEllipse(bounds);
        } else {
            // Qt's angles turn counter-clockwise from three o'clock: a negative sweep from 90° runs
            // clockwise from the top.
            QPainterPath path(centre);
            // A fraction of 0.25 sweeps -90°, from twelve to three o'clock.
            path.arcTo(bounds, 90, -360 * fraction);
            path.closeSubpath();
            painter.drawPath(path);
        }
    }
    return image;
}

QIcon wedgeIcon(double fraction, const QColor& tint)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QImage image = wedge(fraction, ratio);
        QPainter painter(&image);
        // SourceIn keeps the alpha already drawn and replaces the colour, so antialiased edges
        // stay soft.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(QRectF(0, 0, side, side), tint);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace bw::CountdownIcon
