#pragma once

namespace bw {

struct StylingRun;

// Footnote labels and inline notes raised as small superscripts with their brackets hidden;
// references carry their label for the editor's footnote popover.
namespace FootnoteStyles {

void apply(StylingRun& run);

} // namespace FootnoteStyles
} // namespace bw
