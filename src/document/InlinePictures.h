#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw::InlinePictures {

// An inline picture written as ![alt](destination "title"), the destination maybe in angle brackets.
struct InlinePicture {
    TextRange full;
    TextRange alt;
    // Angle brackets included.
    TextRange destination;

    friend bool operator==(const InlinePicture&, const InlinePicture&) = default;
};

// The inline pictures in the range, in text order: exactly the matches of
//   !\[([^\]\n]*)\]\((<[^>\n]+>|[^)\s]+)(?:\s+"[^"\n]*")?\)
// found in one pass over the range: backtracking, the pattern took quadratic time on a long line
// of "![" or "![a](b". The range is read alone, as a search region is.
std::vector<InlinePicture> inlinePictures(const QString& text, TextRange range);

} // namespace bw::InlinePictures
