#include "styling/StylingResult.h"

#include <algorithm>

namespace bw {

void StylingResult::recordDelimiters(TextRange fullRange, qsizetype openLength, qsizetype closeLength)
{
    hiddenRanges.push_back({fullRange.location, openLength});
    hiddenRanges.push_back({fullRange.max() - closeLength, closeLength});
    inlineElements.push_back({fullRange, {fullRange.location + openLength, fullRange.length - openLength - closeLength},
        openLength, closeLength});
}

bool StylingResult::overlapsCode(TextRange range) const
{
    return overlapsAny(codeRanges, range);
}

bool StylingResult::isPlacedFormula(TextRange block) const
{
    return std::any_of(images.begin(), images.end(), [&](const ImagePlacement& image) {
        return image.range == block && image.url.scheme() == QLatin1String("brellonwick-math");
    });
}

bool overlapsAny(const std::vector<TextRange>& ranges, TextRange range)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](TextRange other) { return other.intersects(range); });
}

} // namespace bw
