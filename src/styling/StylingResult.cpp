#include "styling/StylingResult.h"

#include <algorithm>
#include <iterator>

namespace bw {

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

template <typename T, typename RangeOf> void sortBy(std::vector<T>& items, RangeOf rangeOf)
{
    // A merged result is mostly a sorted carried part followed by a few restyled entries: sort
    // those and merge them in, which keeps the order of equal locations like a stable sort.
    const auto before = [&](const T& a, const T& b) { return rangeOf(a).location < rangeOf(b).location; };
    const auto sortedEnd = std::is_sorted_until(items.begin(), items.end(), before);
    if (sortedEnd == items.end())
        return;
    std::stable_sort(sortedEnd, items.end(), before);
    // The carried entries before the first restyled one stay where they are.
    const auto from = std::upper_bound(items.begin(), sortedEnd, *sortedEnd, before);
    std::inplace_merge(from, sortedEnd, items.end(), before);
}

template <typename T, typename R, typename M, size_t n> void sortBy(PositionedList<T, R, M, n>& items, R rangeOf)
{
    const auto before = [&](const T& a, const T& b) { return rangeOf(a).location < rangeOf(b).location; };
    const auto sortedEnd = size_t(std::is_sorted_until(items.begin(), items.end(), before) - items.begin());
    if (sortedEnd == items.size())
        return;
    std::vector<T> restyled = items.slice(sortedEnd, items.size());
    std::stable_sort(restyled.begin(), restyled.end(), before);
    const auto from
        = size_t(std::upper_bound(items.begin(), items.begin() + std::ptrdiff_t(sortedEnd), restyled.front(), before)
            - items.begin());
    std::vector<T> stretch = items.slice(from, sortedEnd);
    const auto middle = std::ptrdiff_t(stretch.size());
    std::move(restyled.begin(), restyled.end(), std::back_inserter(stretch));
    std::inplace_merge(stretch.begin(), stretch.begin() + middle, stretch.end(), before);
    items.splice(from, items.size(), std::move(stretch), 0);
}

constexpr auto itself = [](const TextRange& range) { return range; };

// Merges the piece into items, which are in order by location, as appending it and sorting the
// whole stably would: only the stretch of items where the piece falls is looked at and moved.
template <typename T, typename RangeOf> void mergeInOrder(std::vector<T>& items, std::vector<T> piece, RangeOf rangeOf)
{
    if (piece.empty())
        return;
    const auto before = [&](const T& a, const T& b) { return rangeOf(a).location < rangeOf(b).location; };
    std::stable_sort(piece.begin(), piece.end(), before);
    // Of equal locations, the entries already there stay first.
    const auto from = std::upper_bound(items.begin(), items.end(), piece.front(), before);
    const auto to = std::upper_bound(from, items.end(), piece.back(), before);
    if (from == to) {
        items.insert(from, std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
        return;
    }
    std::vector<T> merged;
    merged.reserve(size_t(to - from) + piece.size());
    std::merge(std::make_move_iterator(from), std::make_move_iterator(to), std::make_move_iterator(piece.begin()),
        std::make_move_iterator(piece.end()), std::back_inserter(merged), before);
    const auto at = items.erase(from, to);
    items.insert(at, std::make_move_iterator(merged.begin()), std::make_move_iterator(merged.end()));
}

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
    bw::mergeInOrder(hiddenRanges, other.hiddenRanges, RangeOfItself{});
    bw::mergeInOrder(inlineElements, other.inlineElements, FullRangeOf{});
    for (const auto& [index, glyph] : other.glyphSubstitutions)
        glyphSubstitutions.insert_or_assign(index, glyph);
    bw::mergeInOrder(checkboxes, std::move(other.checkboxes), [](const Checkbox& box) { return box.hitRange; });
    if (other.focusRange)
        focusRange = other.focusRange;
    bw::mergeInOrder(thematicBreaks, std::move(other.thematicBreaks), itself);
    append(pageBreaks, other.pageBreaks);
    bw::mergeInOrder(codeRanges, other.codeRanges, RangeOfItself{});
    bw::mergeInOrder(codeBlockBackgrounds, std::move(other.codeBlockBackgrounds), itself);
    bw::mergeInOrder(images, std::move(other.images), [](const ImagePlacement& placement) { return placement.range; });
    bw::mergeInOrder(tableRules, std::move(other.tableRules), [](const TableRule& rule) { return rule.range; });
    bw::mergeInOrder(callouts, std::move(other.callouts), [](const CalloutBox& box) { return box.range; });
    bw::mergeInOrder(math, std::move(other.math), [](const MathPlacement& placement) { return placement.range; });
}

void StylingResult::merge(const StylingResult& other)
{
    append(hiddenRanges, other.hiddenRanges);
    append(inlineElements, other.inlineElements);
    for (const auto& [index, glyph] : other.glyphSubstitutions)
        glyphSubstitutions.insert_or_assign(index, glyph);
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
    sortBy(checkboxes, [](const Checkbox& box) { return box.hitRange; });
    sortBy(thematicBreaks, itself);
    sortBy(codeRanges, RangeOfItself{});
    sortBy(codeBlockBackgrounds, itself);
    sortBy(images, [](const ImagePlacement& placement) { return placement.range; });
    sortBy(tableRules, [](const TableRule& rule) { return rule.range; });
    sortBy(callouts, [](const CalloutBox& box) { return box.range; });
    sortBy(math, [](const MathPlacement& placement) { return placement.range; });
}

void StylingResult::sortCodeRanges()
{
    sortBy(codeRanges, RangeOfItself{});
}

bool StylingResult::overlapsCode(TextRange range) const
{
    for (auto code = codeRanges.begin() + std::ptrdiff_t(codeRanges.firstReaching(range.location + 1));
         code != codeRanges.end() && (*code).location < range.max(); ++code)
        if ((*code).intersects(range))
            return true;
    return false;
}

bool StylingResult::isPlacedFormula(TextRange block) const
{
    return std::any_of(images.begin(), images.end(), [&](const ImagePlacement& image) {
        return image.range == block && image.url.scheme() == QLatin1String("brellonwick-math");
    });
}

} // namespace bw
