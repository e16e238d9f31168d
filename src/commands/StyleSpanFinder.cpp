/*
 * Finds, for each style the parser knows, the innermost marked run that holds the selection.
 * overBlocks walks the top-level blocks the selection touches; walk goes down the tree and hands
 * styled nodes to enter, which checks the markers against the text and records a StyleSpan. The
 * lineOffset field turns a block's own line numbers into lines of the whole text, so it has to be
 * set before each block is visited. The ancestors stack holds the styled nodes around the one
 * being read.
 */
#include "commands/StyleSpanFinder.h"

#include "commands/TextExtentCollector.h"

#include <QStringView>

#include <algorithm>

#include <span>

namespace bw {

namespace {

using MarkdownCommands::InlineStyle;

std::optional<InlineStyle> styleOf(MarkdownNodeKind kind)
{
    switch (kind) {
    case MarkdownNodeKind::strong:
        return InlineStyle::bold;
    case MarkdownNodeKind::emphasis:
        return InlineStyle::italic;
    case MarkdownNodeKind::strikethrough:
        return InlineStyle::strikethrough;
    default:
        return std::nullopt;
    }
}

// Both spellings of each marker, the longer first where the lengths differ. Highlight has none, so
// it is never matched here.
std::span<const QStringView> delimiters(InlineStyle style)
{
    static constexpr QStringView strong[]{u"**", u"__"};
    static constexpr QStringView emphasis[]{u"*", u"_"};
    static constexpr QStringView strikethrough[]{u"~~", u"~"};
    switch (style) {
    case InlineStyle::bold:
        return strong;
    case InlineStyle::italic:
        return emphasis;
    case InlineStyle::strikethrough:
        return strikethrough;
    case InlineStyle::highlight:
        break;
    }
    return {};
}

} // namespace

StyleSpanFinder StyleSpanFinder::overBlocks(const MarkdownDocument& document, const QString& text, TextRange selection)
{
    StyleSpanFinder finder{selection, document.lineIndex(), text, 0, {}, {}};
    const BlockList& blocks = document.blockRanges();
    // Starts at the first block reaching the selection and ends at the first one that begins past
    // it.
    for (auto block = blocks.firstReaching(selection.location);
         block != blocks.end() && block->utf16Range.location <= selection.max(); ++block) {
        if (!block->markup)
            continue;
        finder.lineOffset = block->lineOffset;
        finder.visit(*block->markup);
    }
    return finder;
}

void StyleSpanFinder::visit(const MarkdownNode& node)
{
    walk(node, {lineIndex.lineHolding(selection.location), lineIndex.lineHolding(selection.max())});
}

// An inline node off the selection's lines cannot hold it: in a long paragraph the walk passes by
// all but the nodes of a line or two. Blocks are walked whatever their lines, as some are placed
// short of their content.
void StyleSpanFinder::walk(const MarkdownNode& node, Lines lines)
{
    // A node without a source range cannot be ruled out by its lines, so its children are still
    // walked.
    if (const auto source = node.sourceRange(); source && !node.isBlock()
        && (source->end.line + lineOffset < lines.first || source->start.line + lineOffset > lines.last))
        return;
    if (const auto as = styleOf(node.kind())) {
        enter(node, *as, lines);
        return;
    }
    for (const MarkdownNode& child : node.children())
        walk(child, lines);
}

void StyleSpanFinder::enter(const MarkdownNode& node, InlineStyle as, Lines lines)
{
    const auto r = range(node);
    // Nested styles can report the same range. If both nodes of "***a***" span 0 to 7, the outer
    // emphasis takes one character at each end. The inner strong then has peeled 1, so its markers
    // are looked for at 1 and at 7 - 1 - 2 = 4.
    qsizetype peeled = 0;
    if (r) {
        for (const Ancestor& ancestor : ancestors) {
            if (ancestor.range == *r)
                peeled += ancestor.markerLength;
        }
    }
    const auto m = r ? delimiterLength(as, *r, peeled) : std::nullopt;
    // A node whose markers are not in the text is not recorded and peels nothing from its
    // children, but styled runs below it may still count.
    if (!m) {
        for (const MarkdownNode& child : node.children())
            walk(child, lines);
        return;
    }
    const qsizetype open = r->location + peeled;
    const qsizetype close = r->max() - peeled - *m;
    // The selection must lie between the markers; touching their inner edges is enough. Children
    // are walked after this write, so a deeper run of the same style replaces the outer one.
    if (open + *m <= selection.location && selection.max() <= close) {
        if (const auto extent = textExtent(node))
            found[size_t(as)] = StyleSpan{open, close, extent->location, extent->max(), *m};
    }
    // Pushed only while the children are walked. Left on the stack, it could add to the peeled
    // length of a node that is not below this one.
    ancestors.push_back({*r, *m});
    for (const MarkdownNode& child : node.children())
        walk(child, lines);
    ancestors.pop_back();
}

std::optional<qsizetype> StyleSpanFinder::delimiterLength(InlineStyle as, TextRange range, qsizetype peeled) const
{
    const QStringView source(text);
    // For strikethrough "~~" has to be tried before "~", which would match "~~a~~" too and give a
    // marker length of 1 instead of 2.
    for (const QStringView delimiter : delimiters(as)) {
        const qsizetype open = range.location + peeled;
        const qsizetype close = range.max() - peeled - delimiter.size();
        // The first two tests keep the markers from overlapping and both slices within the text,
        // so they must come before the comparisons.
        if (open + delimiter.size() <= close && close + delimiter.size() <= source.size()
            && source.sliced(open, delimiter.size()) == delimiter && source.sliced(close, delimiter.size()) == delimiter)
            return delimiter.size();
    }
    return std::nullopt;
}

std::optional<TextRange> StyleSpanFinder::range(const MarkdownNode& node) const
{
    const auto source = node.sourceRange();
    if (!source)
        return std::nullopt;
    const auto start = lineIndex.offset(source->start.line + lineOffset, source->start.column);
    const auto end = lineIndex.offset(source->end.line + lineOffset, source->end.column);
    // Lines or columns the index cannot place, and empty or reversed ranges, all count as no
    // range.
    if (!start || !end || *start >= *end)
        return std::nullopt;
    return TextRange{*start, *end - *start};
}

std::optional<TextRange> StyleSpanFinder::textExtent(const MarkdownNode& node) const
{
    TextExtentCollector collector{lineIndex, lineOffset, {}, {}};
    collector.record(node);
    if (!collector.start || !collector.end || *collector.start >= *collector.end)
        return std::nullopt;
    return TextRange{*collector.start, *collector.end - *collector.start};
}

} // namespace bw
