#include "document/markdown/CodeRangeCollector.h"

#include "document/markdown/MarkdownParser.h"

namespace bw {

// A walk with its own stack: quotes, lists and emphasis may nest thousands deep. Children are
// taken first to last, so that the ranges come in text order.
void CodeRangeCollector::visit(const MarkdownNode& root)
{
    std::vector<const MarkdownNode*> pending{&root};
    while (!pending.empty()) {
        const MarkdownNode& node = *pending.back();
        pending.pop_back();
        if (node.kind() != MarkdownNodeKind::codeBlock && node.kind() != MarkdownNodeKind::inlineCode) {
            for (auto child = node.children().rbegin(); child != node.children().rend(); ++child)
                pending.push_back(&*child);
            continue;
        }
        const auto source = node.sourceRange();
        if (!source)
            continue;
        const auto start = lineIndex.offset(source->start.line, source->start.column);
        const auto end = lineIndex.offset(source->end.line, source->end.column);
        if (start && end && *start < *end)
            ranges.push_back({*start, *end - *start});
    }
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
