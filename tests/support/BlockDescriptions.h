/*
 * Turns parsed blocks and their Markdown nodes into plain strings, so that tests can compare two
 * parses and read the difference. Blocks are described by kind and UTF-16 range; nodes by kind
 * number and the text offsets that the line index gives for their source range.
 */
#pragma once

#include "document/markdown/BlockRange.h"
#include "document/markdown/LineIndex.h"

#include <QString>

#include <string>
#include <vector>

namespace bw::test {

inline const char* blockKindName(BlockKind kind)
{
    // The kind's integer value is the index, so the names stand in the order of the enumerators
    // and a new kind needs its name at the same place.
    static const char* const names[] = {"frontMatter", "heading", "paragraph", "codeBlock", "blockquote", "list",
        "thematicBreak", "htmlBlock", "table"};
    return names[int(kind)];
}

// Each block as "kind location+length".
template <typename Blocks> std::vector<std::string> describeBlocks(const Blocks& blocks)
{
    std::vector<std::string> out;
    for (const BlockRange& block : blocks)
        out.push_back(std::string(blockKindName(block.kind)) + " " + std::to_string(block.utf16Range.location) + "+"
            + std::to_string(block.utf16Range.length));
    return out;
}

// Every positioned node under the node as the text offsets its range points at.
inline void describeNodes(
    const LineIndex& index, const MarkdownNode& node, int lineOffset, std::vector<std::string>& out)
{
    if (const auto range = node.sourceRange()) {
        // A node's lines count from its block's own start, so the block's line offset is added
        // before the lookup. A position the index can't place is written as a question mark.
        const auto start = index.offset(range->start.line + lineOffset, range->start.column);
        const auto end = index.offset(range->end.line + lineOffset, range->end.column);
        std::string described = std::to_string(int(node.kind())) + "@" + (start ? std::to_string(*start) : "?") + "-"
            + (end ? std::to_string(*end) : "?");
        // A reference resolves through the document's definitions: where it leads shows which.
        if (node.kind() == MarkdownNodeKind::link || node.kind() == MarkdownNodeKind::image)
            described.append(QStringLiteral(" %1 %2").arg(node.destination(), node.title()).toStdString());
        out.push_back(described);
    }
    // The children are visited even when the node itself has no range; a parent's entry comes
    // before those of its children.
    for (const MarkdownNode& child : node.children())
        describeNodes(index, child, lineOffset, out);
}

// Every positioned node of every block.
template <typename Blocks> std::vector<std::string> describeNodes(const LineIndex& index, const Blocks& blocks)
{
    std::vector<std::string> out;
    for (const BlockRange& block : blocks)
        describeNodes(index, *block.markup, block.lineOffset, out);
    return out;
}

} // namespace bw::test
