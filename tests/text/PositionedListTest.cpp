#include "text/PositionedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace bw {
namespace {

// Chunks of four entries put chunk boundaries within reach of a handful of entries.
using SmallChunks = PositionedList<TextRange, RangeOfItself, MoveRange, 4>;

std::vector<TextRange> numbered(int count)
{
    std::vector<TextRange> ranges;
    for (int i = 0; i < count; ++i)
        ranges.push_back({qsizetype(i) * 10, 2});
    return ranges;
}

// The same edits on a plain vector: entries [from, to) replaced and those after them moved.
void splice(
    std::vector<TextRange>& items, size_t from, size_t to, const std::vector<TextRange>& replacement, qsizetype shift)
{
    for (size_t i = to; i < items.size(); ++i)
        items[i].location += shift;
    items.erase(items.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(to));
    items.insert(items.begin() + std::ptrdiff_t(from), replacement.begin(), replacement.end());
}

// Splices of every width at every place, one after another on the same list, so that the shifts
// of later chunks add up and stretches span chunk boundaries; the list reads as the vector does
// after each, by index, by iterator, from the back and through a scan that picks entries.
TEST(PositionedList, ReadsAsAVectorAfterManySplices)
{
    std::mt19937 random(7);
    std::vector<TextRange> expected = numbered(37);
    SmallChunks list(expected);
    for (int step = 0; step < 400; ++step) {
        const size_t from = std::uniform_int_distribution<size_t>(0, expected.size())(random);
        const size_t to = std::uniform_int_distribution<size_t>(from, std::min(expected.size(), from + 9))(random);
        const qsizetype shift = std::uniform_int_distribution<qsizetype>(-3, 3)(random);
        std::vector<TextRange> replacement;
        const int count = std::uniform_int_distribution<int>(0, step % 7 == 0 ? 12 : 3)(random);
        for (int i = 0; i < count; ++i)
            replacement.push_back({qsizetype(step), i});
        splice(expected, from, to, replacement, shift);
        list.splice(from, to, replacement, shift);

        ASSERT_EQ(list.size(), expected.size()) << "step " << step;
        ASSERT_EQ(list.toVector(), expected) << "step " << step;
        for (size_t i = 0; i < expected.size(); i += 3) {
            ASSERT_EQ(list[i], expected[i]) << "step " << step << ", entry " << i;
        }
        if (!expected.empty()) {
            ASSERT_EQ(*list.rbegin(), expected.back()) << "step " << step;
        }
        const auto onThirds = [](TextRange range) { return range.location % 3 == 0; };
        std::vector<TextRange> thirds;
        std::copy_if(expected.begin(), expected.end(), std::back_inserter(thirds), onThirds);
        ASSERT_EQ(list.where(onThirds), thirds) << "step " << step;
        ASSERT_EQ(list.anyOf(onThirds), !thirds.empty()) << "step " << step;
    }
}

// A list kept in order through splices that move the chunks after them finds the first entry past
// a position, in any stretch of it, where a binary search of the same entries in a vector does.
TEST(PositionedList, FindsTheFirstEntryAfterAPositionAsASearchOfAVectorDoes)
{
    std::mt19937 random(11);
    std::vector<TextRange> expected = numbered(37);
    SmallChunks list(expected);
    const auto draw
        = [&](auto low, auto high) { return std::uniform_int_distribution<decltype(low)>(low, high)(random); };
    for (int step = 0; step < 300; ++step) {
        const size_t from = draw(size_t(0), expected.size());
        const size_t to = draw(from, std::min(expected.size(), from + 9));
        const qsizetype low = from > 0 ? expected[from - 1].location : 0;
        const qsizetype next = to < expected.size() ? expected[to].location : low + 20;
        const qsizetype shift = std::max(draw(qsizetype(-3), qsizetype(3)), low - next);
        std::vector<qsizetype> locations(draw(0, 5));
        for (qsizetype& location : locations)
            location = draw(low, next + shift);
        std::sort(locations.begin(), locations.end());
        std::vector<TextRange> replacement;
        for (const qsizetype location : locations)
            replacement.push_back({location, 1});
        splice(expected, from, to, replacement, shift);
        list.splice(from, to, replacement, shift);

        const size_t start = draw(size_t(0), expected.size());
        const size_t end = draw(start, expected.size());
        for (qsizetype position = -1; position <= (expected.empty() ? 0 : expected.back().location) + 1; ++position) {
            const auto after = [&](size_t a, size_t b) {
                return size_t(
                    std::upper_bound(expected.begin() + std::ptrdiff_t(a), expected.begin() + std::ptrdiff_t(b),
                        position, [](qsizetype p, TextRange r) { return p < r.location; })
                    - expected.begin());
            };
            ASSERT_EQ(list.firstAfter(position), after(0, expected.size())) << "step " << step << ", " << position;
            ASSERT_EQ(list.firstAfter(position, start, end), after(start, end)) << "step " << step << ", " << position;
        }
    }
}

// A list grown entry by entry adds to its last chunk in place: a copy taken on the way, or one
// spliced from it, must keep what it held.
TEST(PositionedList, CopiesKeepTheirEntriesWhileTheOriginalGrows)
{
    SmallChunks list;
    list.push_back({0, 1});
    list.push_back({5, 1});
    const SmallChunks copy = list;
    SmallChunks spliced = list;
    spliced.splice(2, 2, {{9, 1}}, 0);
    list.push_back({7, 1});
    list.push_back({8, 1});
    list.push_back({9, 1});

    EXPECT_EQ(copy, (std::vector<TextRange>{{0, 1}, {5, 1}}));
    EXPECT_EQ(spliced, (std::vector<TextRange>{{0, 1}, {5, 1}, {9, 1}}));
    EXPECT_EQ(list, (std::vector<TextRange>{{0, 1}, {5, 1}, {7, 1}, {8, 1}, {9, 1}}));
}

// The entries that may meet a stretch hold every one that does, however long an entry before
// the stretch is.
TEST(PositionedList, AroundHoldsEveryEntryMeetingTheStretch)
{
    std::vector<TextRange> ranges = numbered(30);
    ranges[3].length = 150;
    const SmallChunks list(ranges);
    for (const TextRange stretch : {TextRange{0, 0}, TextRange{95, 10}, TextRange{140, 0}, TextRange{290, 40}}) {
        std::vector<TextRange> meeting;
        for (const TextRange range : ranges)
            if (range.max() >= stretch.location && range.location <= stretch.max())
                meeting.push_back(range);
        std::vector<TextRange> around;
        for (const TextRange range : list.around(stretch))
            if (range.max() >= stretch.location && range.location <= stretch.max())
                around.push_back(range);
        EXPECT_EQ(around, meeting) << stretch.location;
    }
}

} // namespace
} // namespace bw
