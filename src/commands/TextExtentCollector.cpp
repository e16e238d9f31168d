/*
 * Walks a node's subtree and widens one running range over its text and code spans.
 */
#include "commands/TextExtentCollector.h"

#include <algorithm>

namespace bw {

void TextExtentCollector::record(const MarkdownNode& node)
{
    if (node.kind() != MarkdownNodeKind::text && node.kind() != MarkdownNodeKind::inlineCode) {
        for (const MarkdownNode& child : node.children())
            record(child);
        return;
    }
    const auto source = node.sourceRange();
    if (!source)
        return;
    const auto from = lineIndex.offset(source->start.line + lineOffset, source->start.column);
    const auto to = lineIndex.offset(source->end.line + lineOffset, source->end.column);
    if (!from || !to || *from >= *to)
        return;
    // Takes the minimum and maximum, so visiting order does not matter. Nodes that cannot be
    // placed leave the range alone; with none placed, both ends stay unset.
    start = start ? std::min(*start, *from) : *from;
    end = end ? std::max(*end, *to) : *to;
}

} // namespace bw
