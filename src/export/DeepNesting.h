#pragma once

#include "styling/StylingRun.h"

#include <QString>

#include <vector>

namespace bw {

class MarkdownNode;

// How the export writers hold against hostile nesting. They recurse once per level of the tree,
// so a line of thousands of ">", "- " or "*" would overflow the stack; past the depth the styler
// styles, the rest of a node is written as plain text, block by block.
namespace DeepNesting {

// Tree levels a writer descends before it writes flat: a list level takes two (list and item).
inline constexpr int deepestLevel = 2 * StylingRun::deepestNesting;

// Whether a writer that is depth levels down writes the node flat. List items, table rows and
// cells never are: their parent's markup needs them; their children are.
bool writesFlat(const MarkdownNode& node, int depth);

// The text of each block inside the node, in order, without the empty ones: code and HTML as
// written, the rest as MarkdownNode::plainText. An inline node gives its own plain text.
std::vector<QString> blockTexts(const MarkdownNode& node);

// The HTML with the tags that open or close an element deeper than deepestLevel left out, their
// text kept. Qt's HTML reader takes quadratic time in the depth, and raw HTML passes through the
// export as it stands.
QString boundedHtml(const QString& html);

} // namespace DeepNesting
} // namespace bw
