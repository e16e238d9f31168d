#pragma once

namespace bw {

struct StylingRun;

// Review threads: highlighted words marked for the editor's comment bubbles with their comments
// hidden, bare comments dimmed with their first entry's text in view. Every thread found is
// remembered in the styler's threadsThisPass for the highlight pass.
namespace CommentThreadStyles {

void apply(StylingRun& run);

} // namespace CommentThreadStyles
} // namespace bw
