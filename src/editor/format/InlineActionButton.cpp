/*
 * Paints a symbol alone on a fixed-size button, while the title serves as its text, tooltip and
 * accessible name.
 */
#include "editor/format/InlineActionButton.h"

#include <QPainter>

namespace bw {

InlineActionButton::InlineActionButton(const QString& title, const QString& symbol, QWidget* parent)
    : FormatControl(parent)
    , m_symbol(symbol)
{
    setFixedSize(45, 32);
    setText(title);
    setToolTip(title);
    setAccessibleName(title);
}

void InlineActionButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity dims both the background and the symbol drawn after it.
    if (!isEnabled())
        painter.setOpacity(0.4);
    paintBackground(painter, rect(), primary(), isHovered() && isEnabled() ? 0.06 : 0, 6);
    paintSymbol(painter, m_symbol, 16, QRectF(rect()).center());
}

} // namespace bw
