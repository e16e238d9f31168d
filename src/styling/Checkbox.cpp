/*
 * Collects the clickable range of each box into a vector, keeping the boxes' order.
 */
#include "styling/Checkbox.h"

namespace bw {

std::vector<TextRange> hitRanges(const std::vector<Checkbox>& boxes)
{
    std::vector<TextRange> ranges;
    ranges.reserve(boxes.size());
    for (const Checkbox& box : boxes)
        ranges.push_back(box.hitRange);
    return ranges;
}

} // namespace bw
