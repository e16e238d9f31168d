/*
 * Draws and handles a round button showing a number of minutes, with its clicks limited to the
 * circle. Enter and leave events set the hover flag, which asks for a repaint, and the painting
 * combines that flag with the enabled state. The geometry rests on the fixed `diameter`, so the
 * size, the hit test and the drawing must keep using the same value.
 */
#include "sessions/PresetButton.h"

#include "platform/Font.h"

#include <QPainter>

namespace bw {

namespace {

constexpr qreal hoverOpacity = 0.07;
constexpr qreal ringOpacity = 0.55;
constexpr qreal ringWidth = 1.5;
constexpr qreal lineSpacing = -2;

} // namespace

PresetButton::PresetButton(int minutes, QWidget* parent)
    : QAbstractButton(parent)
    , m_minutes(minutes)
{
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // The number is painted rather than set as the button's text, so assistive technology needs
    // this name.
    setAccessibleName(tr("%1 minutes").arg(minutes));
}

QSize PresetButton::sizeHint() const
{
    return {diameter, diameter};
}

bool PresetButton::hitButton(const QPoint& position) const
{
    const QPointF offset = QPointF(position) - QRectF(rect()).center();
    const qreal radius = diameter / 2.0;
    // Distances are compared squared. With a radius of 24 the limit is 576: point (8, 8) gives 256
    // + 256 = 512 and hits, (7, 7) gives 578 and misses.
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void PresetButton::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    QAbstractButton::enterEvent(event);
}

void PresetButton::leaveEvent(QEvent* event)
{
    setHovering(false);
    QAbstractButton::leaveEvent(event);
}

void PresetButton::setHovering(bool hovering)
{
    if (m_isHovering == hovering)
        return;
    m_isHovering = hovering;
    update();
}

void PresetButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    const QRectF circle(0, 0, diameter, diameter);

    // A button disabled under the pointer keeps its hover flag, so the enabled state is checked
    // too.
    if (m_isHovering && isEnabled()) {
        QColor fill = primary;
        fill.setAlphaF(float(hoverOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
    }
    QColor ring = primary;
    ring.setAlphaF(float(ringOpacity));
    painter.setPen(QPen(ring, ringWidth));
    painter.setBrush(Qt::NoBrush);
    // The ring lies inside the circle.
    painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));

    const QFont numberFont = Font::system(16);
    const QFont unitFont = Font::system(8, Font::Weight::semibold);
    const QFontMetricsF numberMetrics(numberFont);
    const QFontMetricsF unitMetrics(unitFont);
    // With line heights of 20 and 10 the block is 20 - 2 + 10 = 28 high and starts at (48 - 28) /
    // 2 = 10.
    const qreal height = numberMetrics.height() + lineSpacing + unitMetrics.height();
    const qreal top = (diameter - height) / 2;
    painter.setPen(primary);
    painter.setFont(numberFont);
    painter.drawText(QRectF(0, top, diameter, numberMetrics.height()), Qt::AlignCenter, QString::number(m_minutes));
    painter.setFont(unitFont);
    painter.drawText(QRectF(0, top + numberMetrics.height() + lineSpacing, diameter, unitMetrics.height()),
        Qt::AlignCenter, QStringLiteral("MIN"));
}

} // namespace bw
