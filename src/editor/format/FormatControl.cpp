/*
 * Shared base for flat buttons that paint themselves: it tracks the pointer, repaints when it
 * enters or leaves, and offers helpers for backgrounds and symbols. Subclasses read isHovered() in
 * their own paintEvent.
 */
#include "editor/format/FormatControl.h"

#include "editor/format/FormatSymbols.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace bw {

FormatControl::FormatControl(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    // A click leaves the keyboard focus where it was, for instance in the text being formatted.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
}

void FormatControl::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FormatControl::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QColor FormatControl::primary() const
{
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
}

void FormatControl::paintBackground(QPainter& painter, const QRectF& rect, QColor fill, qreal opacity, qreal radius)
{
    if (opacity <= 0)
        return;
    // Replaces any alpha the colour already had rather than multiplying it.
    fill.setAlphaF(opacity);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
}

void FormatControl::paintSymbol(QPainter& painter, const QString& symbol, int size, QPointF centre) const
{
    const QPixmap picture = FormatSymbols::pixmap(symbol, size, primary(), devicePixelRatioF());
    // Size is in points, not pixels: a 12-point symbol centred on (20, 10) is drawn from (14, 4).
    painter.drawPixmap(QPointF(centre.x() - size / 2.0, centre.y() - size / 2.0), picture);
}

} // namespace bw
