/*
 * Splits a region into the rectangles to paint, or merges them into one.
 */
#include "editor/view/PaintAreas.h"

namespace bw::PaintAreas {

namespace {

qint64 area(const QRect& rect)
{
    return qint64(rect.width()) * rect.height();
}

} // namespace

std::vector<QRect> of(const QRegion& region)
{
    if (region.isEmpty())
        return {};
    const QRect bounds = region.boundingRect();
    if (region.rectCount() > mostApart)
        return {bounds};
    qint64 covered = 0;
    for (const QRect& rect : region)
        covered += area(rect);
    // In bounds of 100 by 100, rectangles covering 5000 or more of the 10000 are merged.
    if (2 * covered >= area(bounds))
        return {bounds};
    return {region.begin(), region.end()};
}

} // namespace bw::PaintAreas
