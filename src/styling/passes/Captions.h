#pragma once

#include "text/TextRange.h"

namespace bw {

struct StylingRun;

// The line right under a picture that ends its line in a paragraph reads as the picture's
// caption: centred, a little apart, muted.
namespace Captions {

void apply(StylingRun& run, TextRange paragraph);

} // namespace Captions
} // namespace bw
