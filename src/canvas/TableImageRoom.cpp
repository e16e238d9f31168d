/*
 * Finds how much taller a line must become for its table images.
 */
#include "canvas/TableImageRoom.h"

#include <algorithm>

namespace bw::TableImageRoom {

qreal needed(const std::vector<MathPlacement>& placements, TextRange line, qreal baselineFromTop)
{
    auto it = std::lower_bound(placements.begin(), placements.end(), line.location,
        [](const MathPlacement& p, qsizetype location) { return p.range.location < location; });
    qreal above = 0;
    for (; it != placements.end() && it->range.location < line.max(); ++it) {
        if (it->url.scheme() != QStringLiteral("brellonwick-math"))
            above = std::max(above, it->size.height() - it->descent);
    }
    if (above <= 0)
        return 0;
    // An image 40 tall with a descent of 8 rises 32 above the baseline; with the baseline 20 from
    // the top, the line needs 32 + 2 - 20 = 14 more.
    return std::max<qreal>(0, above + 2 - baselineFromTop);
}

} // namespace bw::TableImageRoom
