/*
 * Checks how ranges given in any order are merged into runs and searched by a stretch. One test
 * uses a table; the other compares meets with a plain walk over the unsorted input, from before
 * the first range to past the last.
 */
#include "text/SortedRanges.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(SortedRanges, RangesMeetingAStretch)
{
    // Out of order, overlapping, touching and empty.
    const SortedRanges ranges({{20, 5}, {2, 3}, {4, 4}, {8, 2}, {15, 0}, {30, 10}, {32, 2}});
    // The ranges over 2–5 and 4–8 merge into {2, 6}, while {8, 2}, which only touches, stays
    // apart. A run comes back whole, not cut to the stretch: {33, 1} yields {30, 10}.
    const struct {
        TextRange stretch;
        std::vector<TextRange> meeting;
    } cases[] = {
        {{0, 100}, {{2, 6}, {8, 2}, {20, 5}, {30, 10}}},
        {{0, 2}, {}},
        {{7, 2}, {{2, 6}, {8, 2}}},
        {{10, 10}, {}},
        {{15, 6}, {{20, 5}}},
        {{33, 1}, {{30, 10}}},
        {{5, 0}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ranges.meeting(c.stretch), c.meeting) << c.stretch.location << "+" << c.stretch.length;
        EXPECT_EQ(ranges.meets(c.stretch), !c.meeting.empty()) << c.stretch.location << "+" << c.stretch.length;
    }
}

TEST(SortedRanges, AgreesWithAWalkOverAllRanges)
{
    const std::vector<TextRange> all{{3, 4}, {1, 1}, {12, 3}, {5, 6}, {20, 0}, {14, 1}, {9, 9}};
    const SortedRanges sorted(all);
    for (qsizetype location = 0; location < 25; ++location) {
        for (qsizetype length = 0; length < 6; ++length) {
            const TextRange range{location, length};
            const bool walked
                = std::any_of(all.begin(), all.end(), [&](TextRange other) { return other.intersects(range); });
            EXPECT_EQ(sorted.meets(range), walked) << location << "+" << length;
        }
    }
}
