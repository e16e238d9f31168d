#pragma once

#include <QString>

namespace bw {

struct BlockRange;
struct StylingRun;

// Code blocks, front matter and HTML blocks: the code face and colour, syntax colours inside
// fenced code, fence lines hidden unless the caret stands on one of them, and the panel drawn
// behind the code with room above and below it.
namespace CodeBlockStyles {

// Styles the block; an HTML block that is one complete HTML comment is left alone.
void apply(StylingRun& run, const BlockRange& block);

// Whether the text, trimmed of white space, is exactly one HTML comment.
bool isLoneComment(const QString& text);

} // namespace CodeBlockStyles
} // namespace bw
