#pragma once

#include "layout/TextLayout.h"
#include "text/TextCaret.h"
#include "text/TextRange.h"

#include <QPointF>
#include <QRectF>
#include <QString>

namespace bw {

// Caret moves over a laid-out text, in the layout's container coordinates: by visual line (with a
// goal x kept by the caller, never onto a line of zero height), to the ends of a visual line, by
// word as the desktop's text fields move, and the caret's place with its affinity at soft wraps.
namespace TextNavigation {

// True when the position starts a visual line that continues its paragraph's previous line.
bool isSoftWrap(const TextLayout& layout, qsizetype position);
// The caret with an affinity it can hold: upstream only at a soft wrap.
TextCaret normalized(const TextLayout& layout, TextCaret caret);

// The visual line the caret stands on.
TextLayout::LineFragment lineOf(const TextLayout& layout, TextCaret caret);
QRectF caretRect(const TextLayout& layout, TextCaret caret, qreal width = 1);
qreal caretX(const TextLayout& layout, TextCaret caret);

TextCaret lineStart(const TextLayout& layout, TextCaret caret);
// After the line's last character; before the terminator on a paragraph's last line.
TextCaret lineEnd(const TextLayout& layout, TextCaret caret);

// The caret on the next (previous) visual line of nonzero height nearest to goal x; the end
// (start) of the text from the last (first) line.
TextCaret lineBelow(const TextLayout& layout, TextCaret caret, qreal goalX);
TextCaret lineAbove(const TextLayout& layout, TextCaret caret, qreal goalX);
// The caret nearest to the point, at the end of a wrapped line when the point is past it.
TextCaret caretAt(const TextLayout& layout, QPointF point);

// Word moves as the desktop's text fields make them; a paragraph's ends are stops too.
qsizetype nextWord(const QString& text, qsizetype position);
qsizetype previousWord(const QString& text, qsizetype position);
// The word (or run of spaces or punctuation) holding the position, for a double-click.
TextRange wordAt(const QString& text, qsizetype position);

} // namespace TextNavigation
} // namespace bw
