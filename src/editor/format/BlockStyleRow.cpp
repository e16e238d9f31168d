/*
 * Makes a list row for one block style, handing FormatRow a label and a font picked from the style
 * and no tint. The row keeps its style, so whoever handles a click can ask which one was chosen.
 */
#include "editor/format/BlockStyleRow.h"

#include <QApplication>

namespace bw {

using MarkdownCommands::BlockStyle;

// label() and font() are static, so they can run here before the base row is constructed.
BlockStyleRow::BlockStyleRow(BlockStyle style, QWidget* parent)
    : FormatRow(label(style), font(style), std::nullopt, parent)
    , m_style(style)
{
}

QString BlockStyleRow::label(BlockStyle style)
{
    switch (style) {
    case BlockStyle::title:
        return QStringLiteral("Title");
    case BlockStyle::heading:
        return QStringLiteral("Heading");
    case BlockStyle::subheading:
        return QStringLiteral("Subheading");
    case BlockStyle::body:
        return QStringLiteral("Body");
    case BlockStyle::bulleted:
        return QStringLiteral("\u2022  Bulleted List");
    case BlockStyle::numbered:
        return QStringLiteral("1.  Numbered List");
    case BlockStyle::checklist:
        return QStringLiteral("\u2610  Check List");
    case BlockStyle::quote:
        return QStringLiteral("\u2759  Block Quote");
    }
    // Reached only by a value outside the cases above, which gives a row with no title.
    return {};
}

QFont BlockStyleRow::font(BlockStyle style)
{
    QFont font = QApplication::font();
    switch (style) {
    case BlockStyle::title:
        font.setPixelSize(22);
        font.setBold(true);
        break;
    case BlockStyle::heading:
        font.setPixelSize(19);
        font.setBold(true);
        break;
    case BlockStyle::subheading:
        font.setPixelSize(16);
        font.setBold(true);
        break;
    // Body, the lists and the quote share this size and keep the application font's weight.
    default:
        font.setPixelSize(15);
        break;
    }
    return font;
}

} // namespace bw
