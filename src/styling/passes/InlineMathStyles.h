#pragma once

namespace bw {

struct StylingRun;

// Formulas between single dollar signs in running text: typeset at the size of the text around
// them and drawn over their hidden source, which stays one atom wherever the caret is.
namespace InlineMathStyles {

void apply(StylingRun& run);

} // namespace InlineMathStyles
} // namespace bw
