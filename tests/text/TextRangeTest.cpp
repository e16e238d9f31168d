/*
 * Pins the arithmetic of half-open ranges, given as location and length: overlap, union,
 * containment and clamping, with empty and touching ranges as the main edge cases.
 */
#include "text/TextRange.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(TextRange, IntersectionAndUnion)
{
    struct Case {
        TextRange a, b, intersection, unionRange;
        bool intersects;
    };
    // The first pair covers 2–7 and 4–14, so it shares 4–7, which is {4, 3}, and spans 2–14, which
    // is {2, 12}. The second swaps the operands, and the results must stay the same.
    const Case cases[] = {
        {{2, 5}, {4, 10}, {4, 3}, {2, 12}, true},
        {{4, 10}, {2, 5}, {4, 3}, {2, 12}, true},
        {{0, 10}, {3, 2}, {3, 2}, {0, 10}, true},
        // Touching ranges meet in an empty range at the seam; they share no unit.
        {{0, 5}, {5, 3}, {5, 0}, {0, 8}, false},
        // Ranges apart have the empty intersection {0, 0}; the union spans the gap.
        {{1, 2}, {6, 1}, {0, 0}, {1, 6}, false},
        {{3, 0}, {0, 10}, {3, 0}, {0, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b));
        EXPECT_EQ(c.a.intersection(c.b), c.intersection);
        EXPECT_EQ(c.a.unionWith(c.b), c.unionRange);
        EXPECT_EQ(c.a.intersects(c.b), c.intersects);
    }
}

TEST(TextRange, Containment)
{
    const TextRange range{2, 3};
    EXPECT_FALSE(range.contains(1));
    EXPECT_TRUE(range.contains(2));
    EXPECT_TRUE(range.contains(4));
    EXPECT_FALSE(range.contains(5));
    EXPECT_FALSE(TextRange{}.contains(0));

    EXPECT_TRUE(range.contains(TextRange{2, 3}));
    // An empty range at the end counts as contained, although position 5 itself does not.
    EXPECT_TRUE(range.contains(TextRange{5, 0}));
    EXPECT_FALSE(range.contains(TextRange{1, 2}));
    EXPECT_FALSE(range.contains(TextRange{4, 2}));
}

TEST(TextRange, NotFoundAndClamping)
{
    EXPECT_FALSE(TextRange::invalid().isFound());
    EXPECT_EQ(TextRange::invalid().location, TextRange::notFound);
    // An empty range is still a found one.
    EXPECT_TRUE(TextRange{}.isFound());

    // Both ends are cut to 0–5: {-2, 4} covers -2 to 2 and keeps 0–2, and a range wholly past the
    // end becomes an empty one at 5.
    EXPECT_EQ((TextRange{2, 10}.clampedTo(5)), (TextRange{2, 3}));
    EXPECT_EQ((TextRange{7, 1}.clampedTo(5)), (TextRange{5, 0}));
    EXPECT_EQ((TextRange{-2, 4}.clampedTo(5)), (TextRange{0, 2}));
}
