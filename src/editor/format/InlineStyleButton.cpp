/*
 * Paints one inline style's symbol over a shade that tells whether the style is active or the
 * pointer is on the button.
 */
#include "editor/format/InlineStyleButton.h"

#include <QPainter>

namespace bw {

using MarkdownCommands::InlineStyle;

InlineStyleButton::InlineStyleButton(InlineStyle style, QWidget* parent)
    : FormatControl(parent)
    , m_style(style)
{
    setFixedSize(40, 32);
    setToolTip(helpText(style));
    setAccessibleName(helpText(style));
}

void InlineStyleButton::setActive(bool active)
{
    // An unchanged flag returns before asking for a repaint, so the popover can set every button
    // on each change it hears of.
    if (m_active == active)
        return;
    m_active = active;
    update();
}

QString InlineStyleButton::symbol(InlineStyle style)
{
    switch (style) {
    case InlineStyle::bold:
        return QStringLiteral("bold");
    case InlineStyle::italic:
        return QStringLiteral("italic");
    case InlineStyle::strikethrough:
        return QStringLiteral("strikethrough");
    case InlineStyle::highlight:
        return QStringLiteral("highlighter");
    }
    // Reached only for a value outside the four cases, which gets a null string.
    return {};
}

QString InlineStyleButton::helpText(InlineStyle style)
{
    switch (style) {
    case InlineStyle::bold:
        return QStringLiteral("Bold");
    case InlineStyle::italic:
        return QStringLiteral("Italic");
    case InlineStyle::strikethrough:
        return QStringLiteral("Strikethrough");
    case InlineStyle::highlight:
        return QStringLiteral("Highlight");
    }
    return {};
}

void InlineStyleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Active wins over hover: an active button under the pointer stays at 0.14 and does not drop
    // to 0.06.
    paintBackground(painter, rect(), primary(), m_active ? 0.14 : isHovered() ? 0.06 : 0, 6);
    paintSymbol(painter, symbol(m_style), 16, QRectF(rect()).center());
}

} // namespace bw
