/*
 * Computes side insets and the room above and below a text column from the view's measurements.
 */
#include "canvas/ColumnGeometry.h"

#include <algorithm>
#include <cmath>

namespace bw {

namespace {

qreal halfVisible(const ColumnGeometry::Input& input)
{
    return std::max(input.verticalPadding, input.visibleHeight * 0.5);
}

} // namespace

qreal ColumnGeometry::roomAbove(const Input& input, bool typewriter)
{
    if (input.isPrinting)
        return 0;
    return typewriter ? halfVisible(input) : input.verticalPadding;
}

ColumnGeometry ColumnGeometry::compute(const Input& input)
{
    ColumnGeometry geometry;
    // A view of 1001 and content of 700 give 150.5, rounded to 151, which leaves a container of
    // 699. When the content is wider than the view, the minimum padding wins.
    geometry.horizontalInset
        = std::max(input.minimumHorizontalPadding, std::round((input.viewWidth - input.contentWidth) * 0.5));
    geometry.topRoom = roomAbove(input, input.isTypewriterScrolling);
    geometry.bottomRoom = input.isPrinting ? 0 : halfVisible(input);
    return geometry;
}

qreal ColumnGeometry::containerWidth(qreal viewWidth) const
{
    return std::max<qreal>(viewWidth - 2 * horizontalInset, 0);
}

} // namespace bw
