/*
 * Gives the styling passes their common view of one run: the text, theme and stores, the mapping
 * from parsed positions to storage offsets, and the blocks that belong to the scope. The first
 * call of scopeBlocks() fills a cache kept in the run, and blockBefore() and passBlocks() both go
 * through it. The spans and pointers they return point into that cache, so they must not outlive
 * the run.
 */
#include "styling/StylingRun.h"

#include "document/markdown/MarkdownDocument.h"
#include "styling/MarkdownStyler.h"
#include "text/AttributedText.h"
#include "text/ForwardSearch.h"

#include <algorithm>

namespace bw {

const QString& StylingRun::text() const
{
    return storage.string();
}

const MarkdownTheme& StylingRun::theme() const
{
    return styler.theme;
}

const StylingContext& StylingRun::stores() const
{
    return styler.context;
}

std::optional<qsizetype> StylingRun::offsetOf(SourcePosition position) const
{
    return styler.lineIndex.offset(position.line + styler.lineOffset, position.column);
}

std::optional<TextRange> StylingRun::rangeOf(const MarkdownNode& node) const
{
    const auto source = node.sourceRange();
    if (!source)
        return std::nullopt;
    const auto start = offsetOf(source->start);
    const auto end = offsetOf(source->end);
    if (!start || !end)
        return std::nullopt;
    return TextRange{*start, *end - *start};
}

bool StylingRun::scopeContains(QStringView needle) const
{
    return ForwardSearch::indexIn(QStringView(text()).mid(scope.location, scope.length), needle) >= 0;
}

std::span<const BlockRange> StylingRun::scopeBlocks() const
{
    if (!readBlocks.read) {
        const BlockList& blocks = document.blockRanges();
        const auto startsBefore
            = [](const BlockRange& block, qsizetype position) { return block.utf16Range.location < position; };
        // Both searches need the blocks sorted by start. With blocks starting at 0, 10 and 20 and
        // a scope from 10 to 20, only the block at 10 is kept and the one at 0 becomes the block
        // before.
        const auto first = std::lower_bound(blocks.begin(), blocks.end(), scope.location, startsBefore);
        const auto last = std::lower_bound(first, blocks.end(), scope.max(), startsBefore);
        readBlocks.blocks.assign(first, last);
        if (first != blocks.begin())
            readBlocks.before = *(first - 1);
        readBlocks.read = true;
    }
    return readBlocks.blocks;
}

const BlockRange* StylingRun::blockBefore(const BlockRange& scopeBlock) const
{
    const std::span<const BlockRange> blocks = scopeBlocks();
    // Compares addresses, so the argument must be an element of scopeBlocks() itself and not a
    // copy.
    if (!blocks.empty() && &scopeBlock != &blocks.front())
        return &scopeBlock - 1;
    return readBlocks.before ? &*readBlocks.before : nullptr;
}

std::vector<const BlockRange*> StylingRun::passBlocks(bool includeHtmlBlocks) const
{
    std::vector<const BlockRange*> blocks;
    for (const BlockRange& block : scopeBlocks()) {
        if (block.utf16Range.max() > storage.length())
            continue;
        switch (block.kind) {
        case BlockKind::frontMatter:
        case BlockKind::codeBlock:
        case BlockKind::thematicBreak:
            continue;
        case BlockKind::htmlBlock:
            if (!includeHtmlBlocks)
                continue;
            break;
        default:
            break;
        }
        blocks.push_back(&block);
    }
    return blocks;
}

} // namespace bw
