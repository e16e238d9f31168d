#pragma once

#include "platform/TextAttributes.h"

namespace bw::FootnoteHits {

// "BrellonwickFootnote": set by the footnote pass on the label of every footnote reference, with
// the label's text as value; the editor shows that note when the pointer rests on it.
inline constexpr TextAttribute key = TextAttribute::footnote;

} // namespace bw::FootnoteHits
