#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// The system's line rule: a line ends at LF, CR, CR LF (one terminator), U+0085, U+2028 or
// U+2029; a paragraph ends at the same, except U+2028. The text is read as it is, never normalised.
namespace LineRule {

struct Bounds {
    qsizetype start = 0;
    // After the terminator.
    qsizetype end = 0;
    // Before the terminator.
    qsizetype contentsEnd = 0;

    constexpr TextRange range() const { return {start, end - start}; }
    constexpr TextRange contentsRange() const { return {start, contentsEnd - start}; }
    friend constexpr bool operator==(const Bounds&, const Bounds&) = default;
};

bool isLineTerminator(QChar c);
bool isParagraphTerminator(QChar c);

// The whole lines (or paragraphs) that the range touches, terminators included. An empty range
// touches the line it is in; a range's last unit decides its last line.
Bounds lineBounds(QStringView text, TextRange range);
Bounds paragraphBounds(QStringView text, TextRange range);
TextRange lineRange(QStringView text, TextRange range);
TextRange paragraphRange(QStringView text, TextRange range);

// Every line in order. A text that ends with a terminator has a last, empty line at its end, and
// the empty text has one empty line.
std::vector<Bounds> lines(QStringView text);

} // namespace LineRule
} // namespace bw
