#pragma once

namespace bw {

struct StylingRun;

// Hidden comments ("%%…%%", "<!--…-->") dimmed in the comment colour, or hidden whole when the
// styler hides comments.
namespace CommentStyles {

void apply(StylingRun& run);

} // namespace CommentStyles
} // namespace bw
