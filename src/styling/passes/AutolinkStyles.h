#pragma once

namespace bw {

struct StylingRun;

// Bare web addresses become links, line by line over the scope; links made by earlier passes win.
namespace AutolinkStyles {

void apply(StylingRun& run);

} // namespace AutolinkStyles
} // namespace bw
