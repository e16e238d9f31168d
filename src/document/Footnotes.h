#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw::MarkdownExtensions {

// One footnote occurrence: a reference "[^label]", a definition "[^label]:" at a line start, or an
// inline note "^[text]".
struct Footnote {
    enum class Kind { reference, definition, inlineNote };

    Kind kind = Kind::reference;
    // A reference's brackets; a definition's indentation through its colon and one space or tab
    // after it; an inline note's "^[" through "]".
    TextRange full;
    // The label, or an inline note's text.
    TextRange inner;

    friend bool operator==(const Footnote&, const Footnote&) = default;
};

// The footnotes inside the range, in text order; any that share a unit with an avoided range
// (code) are left out. They are exactly the matches of
//   (?m)(^[ \t]{0,3}\[\^([^\]\s]+)\]:[ \t]?)|(\[\^([^\]\s]+)\])|(\^\[([^\]\n]+)\])
// (a definition, a reference, an inline note), found in one pass over the range: backtracking,
// the pattern took quadratic time on a long line of "[^" or "^[". The range is read alone, as a
// search region is: nothing before or after it counts.
std::vector<Footnote> footnotes(const QString& text, TextRange range, const std::vector<TextRange>& avoiding);

// The text ready for printing: labels numbered by first appearance, inline notes turned into
// numbered definitions at the end.
QString numberingFootnoteLabels(const QString& text, const std::vector<TextRange>& avoiding);

// The number for a new footnote: one more than the largest numeric label of a reference or a
// definition, 1 when there is none.
qint64 nextFootnoteNumber(const QString& text);

} // namespace bw::MarkdownExtensions
