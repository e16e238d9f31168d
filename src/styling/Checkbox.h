#pragma once

#include "text/TextRange.h"

#include <vector>

namespace bw {

// A task box drawn by the list pass.
struct Checkbox {
    // The character the user clicks to toggle the box.
    TextRange hitRange;
    bool checked = false;

    friend bool operator==(const Checkbox&, const Checkbox&) = default;
};

// The hit ranges of the boxes, in their order.
template <typename Boxes> std::vector<TextRange> hitRanges(const Boxes& boxes)
{
    std::vector<TextRange> ranges;
    ranges.reserve(boxes.size());
    for (const Checkbox& box : boxes)
        ranges.push_back(box.hitRange);
    return ranges;
}

} // namespace bw
