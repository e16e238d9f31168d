/*
 * Gathers what the styling passes record and keeps the lists fit for lookup by location. Passes
 * append in the order they find things, so a list can be out of order until it is sorted. Two
 * results are combined either by plain appending, with a sort afterwards, or by merging into lists
 * already in order. Both the sort and the ordered merge rewrite only the stretch of a list that is
 * affected, which keeps a small restyle of a long document cheap.
 */
#include "styling/StylingResult.h"

#include <algorithm>
#include <iterator>

namespace bw {

// For "**bold**" at 10, with lengths 2 and 2, the hidden entries are {10, 2} and {16, 2} and the
// content is {12, 4}. The lengths together must not exceed the full range, or the content length
// turns negative.
void StylingResult::recordDelimiters(TextRange fullRange, qsizetype openLength, qsizetype closeLength)
{
    hiddenRanges.push_back({fullRange.location, openLength});
    hiddenRanges.push_back({fullRange.max() - closeLength, closeLength});
    inlineElements.push_back({fullRange, {fullRange.location + openLength, fullRange.length - openLength - closeLength},
        openLength, closeLength});
}

namespace {

template <typename T> void append(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

template <typename T, typename R, typename M, size_t n>
void append(PositionedList<T, R, M, n>& to, const PositionedList<T, R, M, n>& from)
{
    for (const T& item : from)
        to.push_back(item);
}

// Sorts a list whose front is mostly in order already. With locations 1, 4, 9, 12, 5, 7 the
// ordered front ends after 12, the tail 5, 7 is sorted by itself, and only 9, 12 are merged with
// it; 1 and 4 are not touched.
template <typename T, typename R, typename M, size_t n> void sortBy(PositionedList<T, R, M, n>& items, R rangeOf)
{
    const auto before = [&](const T& a, const T& b) { return rangeOf(a).location < rangeOf(b).location; };
    const auto sortedEnd = size_t(std::is_sorted_until(items.begin(), items.end(), before) - items.begin());
    // Also covers the empty list, so the tail below has a front element.
    if (sortedEnd == items.size())
        return;
    std::vector<T> restyled = items.slice(sortedEnd, items.size());
    std::stable_sort(restyled.begin(), restyled.end(), before);
    // upper_bound leaves front items at the same location before the tail's, which keeps equal
    // locations in their old order.
    const auto from
        = size_t(std::upper_bound(items.begin(), items.begin() + std::ptrdiff_t(sortedEnd), restyled.front(), before)
            - items.begin());
    std::vector<T> stretch = items.slice(from, sortedEnd);
    const auto middle = std::ptrdiff_t(stretch.size());
    std::move(restyled.begin(), restyled.end(), std::back_inserter(stretch));
    std::inplace_merge(stretch.begin(), stretch.begin() + middle, stretch.end(), before);
    items.splice(from, items.size(), std::move(stretch), 0);
}

// Needs items in order already; the other list may be in any order. With 1, 4, 9, 12 and a piece
// 5, 10, only 9 lies in the affected stretch, and 5, 9, 10 replace it. At equal locations the
// existing items stay first.
template <typename T, typename R, typename M, size_t n>
void mergeInOrder(PositionedList<T, R, M, n>& items, const PositionedList<T, R, M, n>& other, R rangeOf)
{
    if (other.empty())
        return;
    const auto before = [&](const T& a, const T& b) { return rangeOf(a).location < rangeOf(b).location; };
    std::vector<T> piece = other.toVector();
    std::stable_sort(piece.begin(), piece.end(), before);
    const auto from = std::upper_bound(items.begin(), items.end(), piece.front(), before);
    const auto to = std::upper_bound(from, items.end(), piece.back(), before);
    const std::vector<T> stretch{from, to};
    std::vector<T> merged;
    merged.reserve(stretch.size() + piece.size());
    std::merge(stretch.begin(), stretch.end(), std::make_move_iterator(piece.begin()),
        std::make_move_iterator(piece.end()), std::back_inserter(merged), before);
    items.splice(size_t(from - items.begin()), size_t(to - items.begin()), std::move(merged), 0);
}

} // namespace

void StylingResult::mergeInOrder(StylingResult other)
{
    // The bw:: is needed: inside this member function the plain name would find the member, not
    // the template above.
    bw::mergeInOrder(hiddenRanges, other.hiddenRanges, RangeOfItself{});
    bw::mergeInOrder(inlineElements, other.inlineElements, FullRangeOf{});
    glyphSubstitutions.assign(other.glyphSubstitutions);
    bw::mergeInOrder(checkboxes, other.checkboxes, HitRangeOf{});
    if (other.focusRange)
        focusRange = other.focusRange;
    bw::mergeInOrder(thematicBreaks, other.thematicBreaks, RangeOfItself{});
    append(pageBreaks, other.pageBreaks);
    bw::mergeInOrder(codeRanges, other.codeRanges, RangeOfItself{});
    bw::mergeInOrder(codeBlockBackgrounds, other.codeBlockBackgrounds, RangeOfItself{});
    bw::mergeInOrder(images, other.images, RangeField{});
    bw::mergeInOrder(tableRules, other.tableRules, RangeField{});
    bw::mergeInOrder(callouts, other.callouts, RangeField{});
    bw::mergeInOrder(math, other.math, RangeField{});
}

// Leaves the lists possibly out of order, so overlapsCode() needs a sort before it is used on the
// merged result.
void StylingResult::merge(const StylingResult& other)
{
    append(hiddenRanges, other.hiddenRanges);
    append(inlineElements, other.inlineElements);
    glyphSubstitutions.assign(other.glyphSubstitutions);
    append(checkboxes, other.checkboxes);
    if (other.focusRange)
        focusRange = other.focusRange;
    append(thematicBreaks, other.thematicBreaks);
    append(pageBreaks, other.pageBreaks);
    append(codeRanges, other.codeRanges);
    append(codeBlockBackgrounds, other.codeBlockBackgrounds);
    append(images, other.images);
    append(tableRules, other.tableRules);
    append(callouts, other.callouts);
    append(math, other.math);
}

void StylingResult::sortByLocation()
{
    sortBy(hiddenRanges, RangeOfItself{});
    sortBy(inlineElements, FullRangeOf{});
    sortBy(checkboxes, HitRangeOf{});
    sortBy(thematicBreaks, RangeOfItself{});
    sortBy(codeRanges, RangeOfItself{});
    sortBy(codeBlockBackgrounds, RangeOfItself{});
    sortBy(images, RangeField{});
    sortBy(tableRules, RangeField{});
    sortBy(callouts, RangeField{});
    sortBy(math, RangeField{});
}

void StylingResult::sortCodeRanges()
{
    sortBy(codeRanges, RangeOfItself{});
}

bool StylingResult::overlapsCode(TextRange range) const
{
    // Starts at location + 1 so that code ending right where the range begins is passed over. The
    // walk stops at the first code range that starts at or past the range's end, which is right
    // only while the list is sorted.
    for (auto code = codeRanges.begin() + std::ptrdiff_t(codeRanges.firstReaching(range.location + 1));
         code != codeRanges.end() && (*code).location < range.max(); ++code)
        if ((*code).intersects(range))
            return true;
    return false;
}

bool StylingResult::isPlacedFormula(TextRange block) const
{
    return images.anyOf([&](const ImagePlacement& image) {
        // The range must match the block exactly, and the scheme tells a formula from a picture
        // placed over the same block.
        return image.range == block && image.url.scheme() == QLatin1String("brellonwick-math");
    });
}

} // namespace bw
