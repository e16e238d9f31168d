#pragma once

#include "platform/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

class Regex;

namespace MarkdownExtensions {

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

// Group 1 a definition with its label in group 2, group 3 a reference with its label in group 4,
// group 5 an inline note with its text in group 6.
const Regex& footnotePattern();

// The footnotes inside the range, in text order; any that share a unit with an avoided range
// (code) are left out.
std::vector<Footnote> footnotes(const QString& text, TextRange range, const std::vector<TextRange>& avoiding);

// The text ready for printing: labels numbered by first appearance, inline notes turned into
// numbered definitions at the end.
QString numberingFootnoteLabels(const QString& text, const std::vector<TextRange>& avoiding);

// The number for a new footnote: one more than the largest numeric label of a reference or a
// definition, 1 when there is none.
qint64 nextFootnoteNumber(const QString& text);

} // namespace MarkdownExtensions
} // namespace bw
