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

} // namespace bw
