#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

namespace bw {

// The rectangles a paint of a region draws. A few rectangles far apart (a caret's lines and the
// corner of a control laid over the page) are drawn each on its own: drawing their bounding
// rectangle would draw every line between them. A region they mostly fill is drawn as one.
namespace PaintAreas {

// At most this many rectangles are drawn apart; past it the region is drawn as one.
constexpr int mostApart = 4;

std::vector<QRect> of(const QRegion& region);

} // namespace PaintAreas
} // namespace bw
