#include "text/GlyphSubstitutions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

namespace bw {
namespace {

// Writes in and out of order, overwrites and kept entries, across many chunks: the list reads like
// a map given the same writes.
TEST(GlyphSubstitutions, ReadsLikeAMapGivenTheSameWrites)
{
    std::mt19937 random(68);
    GlyphSubstitutions list;
    std::map<qsizetype, char16_t> model;
    for (int step = 0; step < 2000; ++step) {
        const qsizetype index = std::uniform_int_distribution<qsizetype>(0, step < 1000 ? 2 * step : 200)(random);
        const auto unit = char16_t(u'a' + step % 26);
        if (step % 2) {
            list.emplace(index, unit);
            model.emplace(index, unit);
        } else {
            list.insert_or_assign(index, unit);
            model.insert_or_assign(index, unit);
        }
        const qsizetype probe = std::uniform_int_distribution<qsizetype>(0, 2001)(random);
        const auto at = list.lower_bound(probe);
        const auto expected = model.lower_bound(probe);
        ASSERT_EQ(at == list.end(), expected == model.end()) << step;
        if (at != list.end()) {
            ASSERT_EQ(at->first, expected->first) << step;
            ASSERT_EQ(at->second, expected->second) << step;
        }
        ASSERT_EQ(list.contains(probe), model.contains(probe)) << step;
    }
    EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end(),
        [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
    EXPECT_EQ((GlyphSubstitutions{{4, u'x'}, {1, u'y'}, {4, u'z'}}), (GlyphSubstitutions{{1, u'y'}, {4, u'x'}}));
}

// Entries assigned in one go land as if each were assigned alone: new ones between, before and
// after the existing ones, and equal indices overwritten.
TEST(GlyphSubstitutions, AssigningAnotherListSetsEachOfItsEntries)
{
    GlyphSubstitutions list{{2, u'a'}, {5, u'b'}, {9, u'c'}};
    std::map<qsizetype, char16_t> model{{2, u'a'}, {5, u'b'}, {9, u'c'}};
    const GlyphSubstitutions other{{0, u'x'}, {5, u'y'}, {6, u'z'}, {12, u'w'}};
    list.assign(other);
    for (const auto& [index, unit] : other)
        model.insert_or_assign(index, unit);
    EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end(),
        [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
}

} // namespace
} // namespace bw
