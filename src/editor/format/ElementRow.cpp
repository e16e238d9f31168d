/*
 * Makes list rows for screenplay elements and for screenplay extras, differing only in what they
 * pass to FormatRow. Elements get a plain font and no tint; an extra may get a tint, and the
 * section row is bold.
 */
#include "editor/format/ElementRow.h"

#include <QApplication>

namespace bw {

namespace {

QFont rowFont(bool bold)
{
    QFont font = QApplication::font();
    font.setPixelSize(15);
    font.setBold(bold);
    return font;
}

// Takes the colour by value, so the caller's own colour keeps its alpha.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(opacity);
    return colour;
}

} // namespace

ElementRow::ElementRow(ScreenplayElementStyle style, QWidget* parent)
    : FormatRow(title(style), rowFont(false), std::nullopt, parent)
{
}

ElementRow::ElementRow(ScreenplayExtra extra, QWidget* parent)
    : FormatRow(title(extra), rowFont(extra == ScreenplayExtra::section), tint(extra), parent)
{
}

std::optional<QColor> ElementRow::tint(ScreenplayExtra extra)
{
    switch (extra) {
    case ScreenplayExtra::note:
        return withOpacity(QColor(0xF2, 0xC9, 0x4C), 0.35);
    case ScreenplayExtra::section:
        return withOpacity(QColor(0x30, 0xA4, 0x6C), 0.3);
    case ScreenplayExtra::synopsis:
        return withOpacity(QColor(0x8E, 0x8E, 0x93), 0.25);
    // Listed rather than left to a default, so a compiler that checks switches can point out a
    // newly added extra.
    case ScreenplayExtra::hidden:
    case ScreenplayExtra::pageBreak:
        break;
    }
    return std::nullopt;
}

} // namespace bw
