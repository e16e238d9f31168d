#pragma once

#include "text/TextRange.h"

#include <QString>

#include <string>
#include <vector>

namespace bw {

// What of a screenplay's text prints: notes, link targets, emphasis marks and backslashes left
// out, the emphasis kept as styles. The outline and the printed page both read it, so they agree.
namespace ScreenplayPrintedText {

struct Cell {
    // One extended grapheme cluster. A layout holds hundreds of thousands of cells, and a short
    // string keeps a cluster of up to seven units inline.
    std::u16string character;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // The UTF-16 offset of the character in the text; -1 for what the layout adds.
    qsizetype source = -1;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// The printed characters of range: positions in removing drop out; with uppercase, each
// character of a character's capital form (two for "ß") is a cell with the same source. Trailing
// spaces are dropped; a tab prints as a space.
std::vector<Cell> cells(const QString& text, TextRange range, const std::vector<TextRange>& removing, bool uppercase);

} // namespace ScreenplayPrintedText
} // namespace bw
