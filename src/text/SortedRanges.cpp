/*
 * Sorts and joins ranges once, in the constructor, and then answers queries by two binary searches
 * over the result. Both queries share bounds(), which relies on the stored ranges being non-empty,
 * ordered and free of overlap.
 */
#include "text/SortedRanges.h"

#include <algorithm>

namespace bw {

namespace {

struct Bounds {
    std::vector<TextRange>::const_iterator first;
    std::vector<TextRange>::const_iterator last;
};

// Joined ranges are apart, so their ends are in order as much as their starts.
Bounds bounds(const std::vector<TextRange>& ranges, TextRange stretch)
{
    const auto first = std::upper_bound(ranges.begin(), ranges.end(), stretch.location,
        [](qsizetype location, TextRange range) { return location < range.max(); });
    const auto last = std::lower_bound(
        first, ranges.end(), stretch.max(), [](TextRange range, qsizetype end) { return range.location < end; });
    return {first, last};
}

} // namespace

SortedRanges::SortedRanges(std::vector<TextRange> ranges)
{
    // An empty range shares a unit with nothing.
    std::erase_if(ranges, [](TextRange range) { return range.isEmpty(); });
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    for (const TextRange range : ranges) {
        // Strictly less, so ranges that only touch stay separate: {0, 3} and {3, 2} are kept as
        // two.
        if (!m_ranges.empty() && range.location < m_ranges.back().max())
            m_ranges.back() = m_ranges.back().unionWith(range);
        else
            m_ranges.push_back(range);
    }
}

std::vector<TextRange> SortedRanges::meeting(TextRange stretch) const
{
    // Needed because bounds() would report a hit for an empty stretch inside a range, such as {6,
    // 0} in {5, 2}.
    if (stretch.isEmpty())
        return {};
    const Bounds found = bounds(m_ranges, stretch);
    return {found.first, found.last};
}

bool SortedRanges::meets(TextRange range) const
{
    if (range.isEmpty())
        return false;
    const Bounds found = bounds(m_ranges, range);
    return found.first != found.last;
}

} // namespace bw
