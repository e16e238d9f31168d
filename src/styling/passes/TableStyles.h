#pragma once

namespace bw {

struct BlockRange;
struct StylingRun;

// The block pass for pipe tables. A table that fits the column becomes aligned text: pipes,
// blanks around cells and the delimiter row hidden, the header bold, and a pending table left for
// the column lay-out. A wider one is drawn as one picture over its hidden source, unless the caret
// is in it or it cannot be drawn: then its source shows, pipes and delimiter row muted.
namespace TableStyles {

void apply(StylingRun& run, const BlockRange& block);

} // namespace TableStyles
} // namespace bw
