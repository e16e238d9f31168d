/*
 * Paints and sizes a list row: a fixed-width frame centred in the widget, holding a title with an
 * optional tint behind it, and a check mark to its left while selected. frame() is the common
 * geometry, used both for painting and for deciding which clicks count. Selection is set from
 * outside through setSelected(); a click does not change it.
 */
#include "editor/format/FormatRow.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace bw {

namespace {

constexpr qreal titleWidth = 140;
constexpr qreal padding = 6;
constexpr qreal checkOffset = 20;
constexpr int checkSize = 12;
// The tint reaches this far beyond the title on each side without moving it.
constexpr qreal tintReach = 4;

} // namespace

FormatRow::FormatRow(const QString& title, const QFont& font, const std::optional<QColor>& tint, QWidget* parent)
    : FormatControl(parent)
    , m_tint(tint)
{
    setText(title);
    setFont(font);
    setAccessibleName(title);
    setCheckable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes after setFont(), because the height is taken from the font's metrics and is not worked
    // out again later.
    setFixedHeight(sizeHint().height());
}

void FormatRow::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize FormatRow::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(titleWidth + 2 * padding), qCeil(metrics.height() + 2 * padding));
}

QRectF FormatRow::frame() const
{
    const qreal width = titleWidth + 2 * padding;
    // In a widget 200 wide the 152-wide frame starts at 24 and the title at 30.
    return QRectF((this->width() - width) / 2, 0, width, height());
}

// QAbstractButton asks this before taking a press, so clicks in the margins beside the frame do
// nothing.
bool FormatRow::hitButton(const QPoint& position) const
{
    return frame().contains(position);
}

void FormatRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row = frame();
    paintBackground(painter, row, primary(), isHovered() ? 0.07 : 0, 5);

    const QFontMetricsF metrics(font());
    const QRectF title(row.left() + padding, row.top() + padding, titleWidth, metrics.height());
    if (m_tint) {
        // The tint hugs a short title; a long one is elided when drawn, so its tint stops at the
        // title's width.
        const qreal textWidth = std::min(titleWidth, metrics.horizontalAdvance(text()));
        QPainterPath behind;
        behind.addRoundedRect(
            QRectF(title.left() - tintReach, title.top(), textWidth + 2 * tintReach, title.height()), 3, 3);
        painter.fillPath(behind, *m_tint);
    }
    painter.setPen(primary());
    painter.setFont(font());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text(), Qt::ElideRight, titleWidth));
    // The mark spans 20 to 8 points left of the title, which puts it outside the frame. With the
    // title at 30 it covers 10 to 22.
    if (m_selected)
        paintSymbol(painter, QStringLiteral("checkmark"), checkSize,
            QPointF(title.left() - checkOffset + checkSize / 2.0, title.center().y()));
}

} // namespace bw
