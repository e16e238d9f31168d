#pragma once

#include "text/TextRange.h"

#include <vector>

namespace bw {

// Ranges put in order once and joined where they overlap, so that the ones meeting a stretch are
// found by binary search instead of a walk over all of them for every match.
class SortedRanges {
public:
    explicit SortedRanges(std::vector<TextRange> ranges);

    // The joined ranges that share a unit with the stretch, in order.
    std::vector<TextRange> meeting(TextRange stretch) const;
    // Whether the range shares a unit with any of the ranges.
    bool meets(TextRange range) const;

private:
    std::vector<TextRange> m_ranges;
};

} // namespace bw
