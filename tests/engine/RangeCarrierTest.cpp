#include "engine/RangeCarrier.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace bw {
namespace {

constexpr auto rangeOf = [](const TextRange& range) { return range; };
constexpr auto moveBy = [](TextRange& range, qsizetype by) { range.location += by; };
constexpr auto sameLocation = [](const TextRange& a, const TextRange& b) { return a.location == b.location; };

bool byLocation(TextRange a, TextRange b)
{
    return a.location < b.location;
}

// What carryMerging must give: carry(), then each fresh entry put in after the entries at or
// before its location, or in place of the one at its location when it replaces it; nothing when
// the carry leaves the entries out of order.
template <typename Replaces>
std::optional<std::vector<TextRange>> carriedThenMerged(const RangeCarrier& carrier, std::vector<TextRange> items,
    const std::vector<TextRange>& fresh, std::vector<TextRange>& scoped, Replaces replaces)
{
    carrier.carry(
        items, [](TextRange& range) -> TextRange& { return range; }, RangeCarrier::Order::byLocation,
        RangeCarrier::unshifted, &scoped);
    // An empty range at an edit's end can move past one inside it: where a fresh entry goes among
    // carried entries out of order is not defined.
    if (!std::is_sorted(items.begin(), items.end(), byLocation))
        return std::nullopt;
    for (const TextRange entry : fresh) {
        const auto at = std::upper_bound(items.begin(), items.end(), entry, byLocation);
        if (at != items.begin() && replaces(*(at - 1), entry))
            *(at - 1) = entry;
        else
            items.insert(at, entry);
    }
    return items;
}

std::vector<TextRange> sortedRanges(std::mt19937& random, int count, qsizetype length, qsizetype longest)
{
    std::vector<TextRange> ranges;
    for (int i = 0; i < count; ++i) {
        const qsizetype at = std::uniform_int_distribution<qsizetype>(0, length)(random);
        ranges.push_back({at, std::uniform_int_distribution<qsizetype>(0, std::min(longest, length - at))(random)});
    }
    std::stable_sort(ranges.begin(), ranges.end(), byLocation);
    return ranges;
}

// Restyled scopes: sorted and apart.
std::vector<TextRange> disjointScopes(std::mt19937& random, int count, qsizetype length, qsizetype longest)
{
    std::vector<TextRange> scopes;
    for (const TextRange scope : sortedRanges(random, count, length, longest))
        if (scopes.empty() || scopes.back().max() < scope.location)
            scopes.push_back(scope);
    return scopes;
}

// Fresh entries as a restyle gives them: inside the scopes, and every fifth variant some anywhere.
std::vector<TextRange> freshEntries(
    std::mt19937& random, const std::vector<TextRange>& scopes, qsizetype newLength, int variant)
{
    std::vector<TextRange> fresh;
    for (const TextRange scope : scopes)
        for (TextRange entry : sortedRanges(random, variant % 4, scope.length, 4))
            if (scope.max() <= newLength)
                fresh.push_back({scope.location + entry.location, entry.length});
    if (variant % 5 == 0)
        for (const TextRange entry : sortedRanges(random, 2, newLength, 4))
            fresh.push_back(entry);
    std::stable_sort(fresh.begin(), fresh.end(), byLocation);
    return fresh;
}

using Chunked = PositionedList<TextRange, RangeOfItself, MoveRange, 4>;

// Entries that replace one another are keyed by location, one to a location.
std::vector<TextRange> uniqueByLocation(std::vector<TextRange> ranges)
{
    ranges.erase(std::unique(ranges.begin(), ranges.end(), sameLocation), ranges.end());
    return ranges;
}

// Random lists, edits, scopes and fresh entries, with fresh entries mostly inside the scopes as a
// restyle gives them and now and then anywhere: every way the stretch past the edit can grow,
// shrink or keep its size, entries at the edges of the edit and the scopes, and fresh entries that
// fall outside the stretch the carry rebuilds. Chunks of four entries put the stretch's ends at
// chunk boundaries and inside chunks.
TEST(RangeCarrier, CarryMergingEqualsACarryFollowedByAMerge)
{
    std::mt19937 random(68);
    for (int trial = 0; trial < 4000; ++trial) {
        const qsizetype length = std::uniform_int_distribution<qsizetype>(1, 60)(random);
        const std::vector<TextRange> items = sortedRanges(random, trial % 12, length, trial % 3 == 0 ? 30 : 3);
        const std::vector<TextRange> scopes = disjointScopes(random, trial % 3, length, 12);
        std::optional<TextChange> edit;
        if (trial % 4 != 0) {
            const TextRange replaced = sortedRanges(random, 1, length, 5).front();
            const qsizetype inserted = std::uniform_int_distribution<qsizetype>(0, 4)(random);
            edit = TextChange{{replaced.location, inserted}, replaced.length, 0, true};
        }
        const qsizetype newLength = length + (edit ? edit->changeInLength() : 0);
        const std::vector<TextRange> fresh = freshEntries(random, scopes, newLength, trial);
        const RangeCarrier carrier = RangeCarrier::across(edit, scopes);

        for (const bool replacing : {false, true}) {
            std::vector<TextRange> expectedScoped;
            Chunked scoped;
            std::optional<std::vector<TextRange>> expected;
            Chunked carried;
            if (replacing) {
                carried = Chunked(uniqueByLocation(items));
                expected = carriedThenMerged(
                    carrier, uniqueByLocation(items), uniqueByLocation(fresh), expectedScoped, sameLocation);
                carrier.carryMerging(carried, uniqueByLocation(fresh), &scoped, sameLocation);
            } else {
                carried = Chunked(items);
                expected = carriedThenMerged(carrier, items, fresh, expectedScoped, RangeCarrier::neverReplaces);
                carrier.carryMerging(carried, fresh, &scoped);
            }
            if (!expected)
                continue;
            ASSERT_EQ(carried.toVector(), *expected) << "trial " << trial << (replacing ? ", replacing" : "");
            ASSERT_EQ(scoped.toVector(), expectedScoped) << "trial " << trial;
        }
    }
}

// Successive edits on the same chunked list, so that the shifts of later chunks add up over the
// edits; every other run lets a fresh entry replace a carried one at its location.
TEST(RangeCarrier, SuccessiveCarriesOfAChunkedListEachEqualACarryFollowedByAMerge)
{
    std::mt19937 random(681);
    for (int run = 0; run < 60; ++run) {
        const bool replacing = run % 2;
        qsizetype length = 300;
        std::vector<TextRange> items = sortedRanges(random, 40 + run % 30, length, run % 2 == 0 ? 4 : 40);
        if (replacing)
            items = uniqueByLocation(items);
        Chunked chunked;
        for (const TextRange item : items)
            chunked.push_back(item);
        for (int step = 0; step < 30; ++step) {
            const std::vector<TextRange> scopes = disjointScopes(random, step % 3, length, 20);
            const TextRange replaced = sortedRanges(random, 1, length, 6).front();
            const qsizetype inserted = std::uniform_int_distribution<qsizetype>(0, 6)(random);
            const TextChange edit{{replaced.location, inserted}, replaced.length, 0, true};
            length += edit.changeInLength();
            std::vector<TextRange> fresh = freshEntries(random, scopes, length, step);
            if (replacing)
                fresh = uniqueByLocation(fresh);
            const RangeCarrier carrier = RangeCarrier::across(edit, scopes);

            std::vector<TextRange> expectedScoped;
            Chunked scoped;
            const auto expected = replacing
                ? carriedThenMerged(carrier, chunked.toVector(), fresh, expectedScoped, sameLocation)
                : carriedThenMerged(carrier, chunked.toVector(), fresh, expectedScoped, RangeCarrier::neverReplaces);
            if (replacing)
                carrier.carryMerging(chunked, fresh, &scoped, sameLocation);
            else
                carrier.carryMerging(chunked, fresh, &scoped);
            // Where an empty range at the edit's end has passed one inside it, the order the carry
            // relies on is gone: start again from a list in order.
            if (!expected) {
                std::vector<TextRange> sorted = chunked.toVector();
                std::stable_sort(sorted.begin(), sorted.end(), byLocation);
                chunked = Chunked(replacing ? uniqueByLocation(sorted) : sorted);
                continue;
            }
            ASSERT_EQ(chunked.toVector(), *expected) << "run " << run << ", step " << step;
            ASSERT_EQ(scoped.toVector(), expectedScoped) << "run " << run << ", step " << step;
        }
    }
}

} // namespace
} // namespace bw
