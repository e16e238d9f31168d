#pragma once

#include "platform/TextAttributes.h"

namespace bw::CommentHits {

// "BrellonwickCommentThread": true on the highlighted words of a comment thread with entries and
// on the shown text of a bare thread; the editor shows the thread's comments from it.
inline constexpr TextAttribute key = TextAttribute::commentThread;

} // namespace bw::CommentHits
