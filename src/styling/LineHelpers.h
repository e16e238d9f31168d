#pragma once

#include "text/ParagraphStyle.h"
#include "text/TextRange.h"

#include <QFont>
#include <QString>

#include <optional>

namespace bw {

// Line tests and paragraph-style recipes that the block passes share.
namespace LineHelpers {

// The style of a hidden line: (almost) no height. 0.01, not 0: a maximum of 0 means no bound.
ParagraphStyle collapsedLineStyle();

// The setext underline line of a heading block ("---" or "===", blanks around allowed), from its
// line start to its contents end; nothing for a one-line block or any other last line.
std::optional<TextRange> setextUnderlineRange(TextRange block, const QString& text);

// Whether the caret stands on one of the lines the range touches, up to and including the end
// of the last line's contents (before its terminator).
bool cursorIsOnLines(TextRange range, const QString& text, std::optional<qsizetype> cursor);

// The font a run that had `font` takes when it is set again in the kind of `plain`: code stays
// the code font, bold and italic carry over to the plain font, anything else becomes plain.
QFont sameKind(const QFont& font, const QFont& plain, const QFont& code);

} // namespace LineHelpers
} // namespace bw
