/*
 * Gives the text its final look from what earlier passes left in the storage, the result and the
 * styler. One way, hidden markup turns back into visible text and the lists the other steps work
 * from are emptied; the other way, hidden ranges shrink out of sight, blank lines tighten, and
 * tables and formulas get their room through kerning. Dimming works on the colours already in the
 * storage, so it has to follow the steps that set them.
 */
#include "styling/passes/FinishingPasses.h"

#include "document/markdown/MarkdownDocument.h"
#include "platform/Font.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/TableCellWidths.h"
#include "styling/TableColumns.h"
#include "text/AttributedText.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace bw::FinishingPasses {

namespace {

// Attribute changes are collected first: changing runs while enumerating them would split the
// runs being visited.
template <typename Change> void changeRuns(AttributedText& storage, TextAttribute key, TextRange range, Change change)
{
    std::vector<std::pair<TextAttributes, TextRange>> changes;
    storage.enumerateAttribute(key, range, [&](const TextAttributes& attributes, TextRange run) {
        if (auto changed = change(attributes))
            changes.emplace_back(std::move(*changed), run);
    });
    for (const auto& [attributes, run] : changes)
        storage.addAttributes(attributes, run);
}

void colourRange(AttributedText& storage, TextRange range, const QColor& colour)
{
    if (range.isEmpty())
        return;
    TextAttributes attributes;
    attributes.foregroundColor = colour;
    storage.addAttributes(attributes, range);
}

// The alpha is set, not multiplied, so dimming a colour twice gives the same as dimming it once.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

void dim(StylingRun& run, TextRange stretch)
{
    if (stretch.isEmpty())
        return;
    const MarkdownTheme& theme = run.theme();
    std::vector<std::pair<TextAttributes, TextRange>> changes;
    // Each run keeps its own hue; text without a colour counts as the theme's text colour, and a
    // background is dimmed only where there is one.
    run.storage.enumerateAttributes(stretch, [&](const TextAttributes& attributes, TextRange range) {
        TextAttributes dimmed;
        dimmed.foregroundColor = withAlpha(attributes.foregroundColor.value_or(theme.textColor), theme.focusDimOpacity);
        if (attributes.backgroundColor)
            dimmed.backgroundColor = withAlpha(*attributes.backgroundColor, theme.focusDimOpacity);
        changes.emplace_back(dimmed, range);
    });
    for (const auto& [attributes, range] : changes)
        run.storage.addAttributes(attributes, range);
}

} // namespace

void showAllMarkdown(StylingRun& run)
{
    const MarkdownTheme& theme = run.theme();
    AttributedText& storage = run.storage;
    const TextRange scope = run.scope;
    changeRuns(storage, TextAttribute::font, scope, [&](const TextAttributes& attributes) {
        std::optional<TextAttributes> changed;
        if (attributes.font) {
            changed.emplace();
            changed->font = LineHelpers::sameKind(*attributes.font, theme.bodyFont, theme.codeFont);
        }
        return changed;
    });

    TextAttributes base;
    base.paragraphStyle = run.styler.baseParagraphStyle();
    storage.addAttributes(base, scope);
    for (const TextAttribute key : {TextAttribute::baselineOffset, TextAttribute::kern, TextAttribute::footnote})
        storage.removeAttribute(key, scope);

    // The colouring reads the hidden ranges and glyphs, so it must come before they are cleared
    // below. A character reference needs both loops: its first character is a glyph, the rest a
    // hidden range.
    StylingResult& result = run.result;
    for (const TextRange hidden : result.hiddenRanges)
        colourRange(storage, hidden.intersection(scope), theme.codeCommentColor);
    for (const auto& [index, unit] : result.glyphSubstitutions) {
        if (scope.contains(index))
            colourRange(storage, {index, 1}, theme.codeCommentColor);
    }

    // With these lists empty, collapseHiddenSyntax, layOutMath and layOutTables find nothing to
    // do.
    result.hiddenRanges.clear();
    result.inlineElements.clear();
    result.glyphSubstitutions.clear();
    result.checkboxes.clear();
    result.thematicBreaks.clear();
    result.images.clear();
    result.tableRules.clear();
    result.callouts.clear();
    result.math.clear();
    run.styler.pendingTables.clear();
}

void collapseHiddenSyntax(StylingRun& run)
{
    std::vector<TextRange> ranges;
    // A range that is empty or reaches outside the text is dropped here; the overload below does
    // no such check on what it is given.
    for (const TextRange range : run.result.hiddenRanges) {
        if (range.location >= 0 && range.length >= 1 && range.max() <= run.storage.length())
            ranges.push_back(range);
    }
    collapseHiddenSyntax(run, ranges);
}

void collapseHiddenSyntax(StylingRun& run, const std::vector<TextRange>& ranges)
{
    const QFont& body = run.theme().bodyFont;
    const QColor clear(Qt::transparent);
    for (const TextRange range : ranges) {
        changeRuns(run.storage, TextAttribute::font, range, [&](const TextAttributes& attributes) {
            std::optional<TextAttributes> hidden(std::in_place);
            // The characters stay in the text, so no position shifts; only their size and colour
            // change. Each run keeps its own face, and one without a font takes the body's.
            hidden->font = Font::sized(attributes.font.value_or(body), 0.01);
            hidden->foregroundColor = clear;
            return hidden;
        });
    }
}

void shrinkBlankLines(StylingRun& run)
{
    const MarkdownTheme& theme = run.theme();
    ParagraphStyle blank;
    blank.minimumLineHeight = blank.maximumLineHeight
        = std::max(Font::lineHeight(theme.bodyFont) * theme.blankLineScale, 0.01);
    TextAttributes attributes;
    attributes.paragraphStyle = blank;

    const BlockList& blocks = run.document.blockRanges();
    // Only the gaps between blocks that start past the scope's start and end before its end meet it.
    const auto first = std::partition_point(blocks.begin(), blocks.end(),
        [&](const BlockRange& block) { return block.utf16Range.location <= run.scope.location; });
    // Index i stands for the gap before block i, so it starts at 1 at the least, and the search
    // relies on the blocks being in text order.
    for (size_t i = std::max<size_t>(size_t(first - blocks.begin()), 1);
        i < blocks.size() && blocks.range(i - 1).max() < run.scope.max(); ++i) {
        if (blocks[i - 1].kind != BlockKind::paragraph || blocks[i].kind != BlockKind::paragraph)
            continue;
        const qsizetype end = blocks.range(i - 1).max();
        const qsizetype start = blocks.range(i).location;
        if (start - end <= 1 || start > run.storage.length())
            continue;
        // The first character after the block is the line feed that ends its last line, and it
        // keeps its height. With a block ending at 1 and the next starting at 3, the gap is the
        // one character at 2.
        const TextRange gap = TextRange{end + 1, start - end - 1}.intersection(run.scope);
        if (!gap.isEmpty())
            run.storage.addAttributes(attributes, gap);
    }
}

void layOutTables(StylingRun& run)
{
    const qreal gap = TableColumns::gap(run.theme().bodyFont);
    AttributedText& storage = run.storage;
    for (const PendingTable& table : run.styler.pendingTables) {
        // The cells of a table are all measured before any row is moved, as a column's width
        // depends on every row.
        std::vector<std::vector<qreal>> widths;
        for (const auto& row : table.rows) {
            auto& rowWidths = widths.emplace_back();
            for (const TextRange cell : row)
                rowWidths.push_back(TableColumns::cellWidth(storage, cell));
        }
        auto cells = std::make_shared<const TableCellWidths>(widths);
        const std::vector<qreal> columns = cells->columns();
        const std::vector<qreal> starts = TableColumns::starts(columns, gap);
        for (size_t r = 0; r < table.rows.size(); ++r)
            TableColumns::lineUpRow(storage, table.rows[r], cells->row(r), columns, starts, table.alignments);
        run.result.tableRules.push_back({table.delimiter, TableColumns::tableWidth(columns, gap), columns,
            table.sourceCells->columns(), std::move(cells), table.sourceCells});
    }
    run.styler.pendingTables.clear();
}

void layOutMath(StylingRun& run)
{
    for (const MathPlacement& placement : run.result.math) {
        // The kern sits on the first character, so the range must have one and lie inside the
        // text.
        if (placement.range.location < 0 || placement.range.isEmpty() || placement.range.max() > run.storage.length())
            continue;
        TextAttributes room;
        room.kern = placement.size.width();
        run.storage.addAttributes(room, {placement.range.location, 1});
    }
}

TextRange dimBlocksAway(StylingRun& run, qsizetype caret)
{
    const qsizetype length = run.storage.length();
    const TextRange focus = focusRange(caret, run.document, length);
    // With 100 characters and a focus of 40 to 60, 0 to 40 and 60 to 100 fade, each cut to the
    // scope.
    dim(run, TextRange{0, focus.location}.intersection(run.scope));
    dim(run, TextRange{focus.max(), std::max<qsizetype>(length - focus.max(), 0)}.intersection(run.scope));
    return focus;
}

TextRange focusRange(qsizetype caret, const MarkdownDocument& document, qsizetype length)
{
    const BlockList& blocks = document.blockRanges();
    if (blocks.empty())
        return {0, length};
    // Blocks are apart, so their ends rise with their starts.
    const auto after = std::partition_point(
        blocks.begin(), blocks.end(), [&](const BlockRange& block) { return block.utf16Range.max() <= caret; });
    if (after != blocks.end() && after->utf16Range.contains(caret))
        return after->utf16Range;
    // With blocks at 0 to 5 and 7 to 11, a caret at 6 finds the second block, which does not hold
    // it, and falls back to the first. A caret past the last block gets the last.
    if (after != blocks.begin())
        return (after - 1)->utf16Range;
    return blocks.front().utf16Range;
}

} // namespace bw::FinishingPasses
