#pragma once

#include "styling/MathPlacement.h"

#include <vector>

namespace bw {

// The room a line needs above its baseline for the table images that start in it: what their
// height above the baseline exceeds the line's by, plus 2. Formula images never change a line's
// height.
namespace TableImageRoom {

// placements sorted by location, as a styling result holds them.
qreal needed(const std::vector<MathPlacement>& placements, TextRange line, qreal baselineFromTop);

} // namespace TableImageRoom
} // namespace bw
