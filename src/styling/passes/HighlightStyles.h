#pragma once

namespace bw {

struct StylingRun;

// "==text==" on one line gets a highlight background, in the colour its leading circle names or
// the theme's plain highlight colour; the "==" pairs and the circle are hidden.
namespace HighlightStyles {

void apply(StylingRun& run);

} // namespace HighlightStyles
} // namespace bw
