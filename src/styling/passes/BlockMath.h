#pragma once

namespace bw {

struct BlockRange;
struct StylingRun;

// A paragraph that is one display formula between "$$" marks: its source hidden and the typeset
// formula drawn in its place, whatever the caret does.
namespace BlockMath {

// False, touching nothing, when the paragraph is no single display formula or it does not typeset.
bool apply(StylingRun& run, const BlockRange& block);

} // namespace BlockMath
} // namespace bw
