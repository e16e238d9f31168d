#include "document/markdown/CodeRangeCollector.h"

#include "document/markdown/MarkdownParser.h"

namespace bw {

void CodeRangeCollector::visit(const MarkdownNode& node)
{
    if (node.kind() != MarkdownNodeKind::codeBlock && node.kind() != MarkdownNodeKind::inlineCode) {
        for (const MarkdownNode& child : node.children())
            visit(child);
        return;
    }
    const auto source = node.sourceRange();
    if (!source)
        return;
    const auto start = lineIndex.offset(source->start.line, source->start.column);
    const auto end = lineIndex.offset(source->end.line, source->end.column);
    if (start && end && *start < *end)
        ranges.push_back({*start, *end - *start});
}

std::vector<TextRange> CodeRangeCollector::codeRanges(const QString& text)
{
    const LineIndex lineIndex(text);
    return codeRanges(*MarkdownParser::parse(text), lineIndex);
}

std::vector<TextRange> CodeRangeCollector::codeRanges(const MarkdownNode& root, const LineIndex& lineIndex)
{
    CodeRangeCollector collector{lineIndex, {}};
    collector.visit(root);
    return std::move(collector.ranges);
}

} // namespace bw
