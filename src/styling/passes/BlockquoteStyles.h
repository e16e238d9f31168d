#pragma once

namespace bw {

struct BlockRange;
struct StylingRun;

// The block pass for block quotes: indents and colours the quote, hides its ">" markers, and
// either turns it into a callout (first line "> [!type] Title") or gives it one bar per nesting
// level. A folded callout hides its body.
namespace BlockquoteStyles {

void apply(StylingRun& run, const BlockRange& block);

} // namespace BlockquoteStyles
} // namespace bw
