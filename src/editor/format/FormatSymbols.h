#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace bw::FormatSymbols {

// The picture of a symbol of the Format popover ("bold", "italic", "strikethrough", "highlighter",
// "link", "curlybraces", "textformat.superscript", "text.bubble", "minus", "photo.badge.plus",
// "underline", "checkmark"), size points square: the icon theme's where it has one, else our own
// drawing in the colour. Answers an empty pixmap for an unknown name.
QPixmap pixmap(const QString& symbol, int size, const QColor& colour, qreal devicePixelRatio);

} // namespace bw::FormatSymbols
