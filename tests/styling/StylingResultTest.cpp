#include "styling/StylingResult.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace bw;

namespace {

// A list of ranges at random places, many sharing a location, told apart by their lengths.
std::vector<TextRange> randomRanges(QRandomGenerator& random, qsizetype from, qsizetype to, int count)
{
    std::vector<TextRange> ranges;
    for (int i = 0; i < count; ++i)
        ranges.push_back({from + qsizetype(random.bounded(int(to - from))), qsizetype(random.bounded(1000))});
    return ranges;
}

} // namespace

// Merging pieces into a result in order gives what appending them and sorting the whole gives,
// equal locations included: the entries already there first, then each piece's in its order.
TEST(StylingResult, MergingInOrderEqualsAppendingAndSorting)
{
    QRandomGenerator random(77);
    for (int round = 0; round < 200; ++round) {
        StylingResult carried;
        carried.hiddenRanges = randomRanges(random, 0, 60, int(random.bounded(20)));
        carried.thematicBreaks = randomRanges(random, 0, 60, int(random.bounded(5)));
        carried.sortByLocation();
        StylingResult appended = carried;
        StylingResult merged = carried;
        for (int pieces = int(random.bounded(1, 4)); pieces > 0; --pieces) {
            const qsizetype from = random.bounded(50);
            StylingResult piece;
            piece.hiddenRanges = randomRanges(random, from, from + 10, int(random.bounded(8)));
            piece.thematicBreaks = randomRanges(random, from, from + 10, int(random.bounded(3)));
            piece.pageBreaks = randomRanges(random, from, from + 10, int(random.bounded(3)));
            piece.glyphSubstitutions.insert_or_assign(from, char16_t(u'a' + pieces));
            appended.merge(piece);
            merged.mergeInOrder(piece);
        }
        appended.sortByLocation();
        ASSERT_EQ(merged, appended) << "round " << round;
    }
}

// Looking code up by location answers what a scan of every code range answers, long code blocks
// before short spans and ranges that only touch one included.
TEST(StylingResult, CodeLookupAnswersWhatAScanOfEveryCodeRangeAnswers)
{
    QRandomGenerator random(78);
    for (int round = 0; round < 200; ++round) {
        StylingResult result;
        // Pushed as the styler finds them: code blocks first, then inline code, out of order.
        result.codeRanges = randomRanges(random, 0, 3000, int(random.bounded(30)));
        for (int span = int(random.bounded(20)); span > 0; --span)
            result.codeRanges.push_back({qsizetype(random.bounded(3000)), qsizetype(random.bounded(1, 8))});
        const std::vector<TextRange> all = result.codeRanges.toVector();
        result.sortCodeRanges();
        for (int probe = 0; probe < 50; ++probe) {
            const TextRange range{qsizetype(random.bounded(3100)), qsizetype(random.bounded(12))};
            ASSERT_EQ(result.overlapsCode(range), overlapsAny(all, range)) << range.location << "+" << range.length;
        }
    }
}
