#pragma once

#include "commands/screenplay/ScreenplayElementStyle.h"
#include "text/ProposedChange.h"

#include <QString>

namespace bw {

// Turning the caret's line of a screenplay into an element. Every answer is checked by parsing
// the changed text: the Fountain rules are the parser's alone.
namespace ScreenplayElementCommands {

// The caret's line rewritten as the style: cased, bracketed or centred as the style wants, with
// the style's forcing character when the plain form does not parse as it. An empty line gets the
// style's bare marker with the caret inside. Dialogue or a parenthetical that reads as one only
// right under the cue above takes the blank lines between them away. Only the selection's
// location is read.
ProposedChange apply(ScreenplayElementStyle style, const QString& text, TextRange selection);

// "_" on both sides of the selection, or the two around it taken off.
ProposedChange toggleUnderline(const QString& text, TextRange selection);

} // namespace ScreenplayElementCommands
} // namespace bw
