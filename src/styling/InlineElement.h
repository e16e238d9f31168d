#pragma once

#include "text/TextRange.h"

namespace bw {

// An inline construct with its delimiters: the opening delimiter runs from fullRange's start for
// openDelimiterLength units, the closing one ends at fullRange's end.
struct InlineElement {
    TextRange fullRange;
    TextRange contentRange;
    qsizetype openDelimiterLength = 0;
    qsizetype closeDelimiterLength = 0;

    friend bool operator==(const InlineElement&, const InlineElement&) = default;
};

struct FullRangeOf {
    TextRange operator()(const InlineElement& element) const { return element.fullRange; }
};
// Moves the element and its content by a number of units.
struct MoveInlineElement {
    void operator()(InlineElement& element, qsizetype by) const
    {
        element.fullRange.location += by;
        element.contentRange.location += by;
    }
};

} // namespace bw
