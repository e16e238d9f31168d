/*
 * Styles one pipe table, choosing between aligned text, a single picture and plain source. apply
 * runs the inline styles first, splits the block into header, delimiter row and body rows, and
 * measures the cells' source. If the columns fit, layOutAsText hides the markup and queues the
 * table for later column layout. Otherwise drawWideTable has it rendered from the styled cells, or
 * showSource mutes the pipes. The picture relies on the inline styles being in place and on
 * knowing which hidden ranges they added.
 */
#include "styling/passes/TableStyles.h"

#include "document/markdown/BlockRange.h"
#include "document/markdown/PipeTable.h"
#include "platform/Font.h"
#include "rendering/TableRenderer.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/TableCellWidths.h"
#include "styling/TableColumns.h"
#include "styling/passes/InlineStyles.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <memory>

namespace bw::TableStyles {

namespace {

using Rows = std::vector<std::vector<TextRange>>;

// The block's lines without their line breaks, clipped to the block.
std::vector<TextRange> tableLines(const QString& text, TextRange block)
{
    std::vector<TextRange> lines;
    for (qsizetype position = block.location; position < block.max();) {
        const LineRule::Bounds bounds = LineRule::lineBounds(text, {position, 0});
        // The bounds are those of the full text line, which may start before the block or run past
        // it.
        const qsizetype start = std::max(bounds.start, block.location);
        lines.push_back({start, std::min(bounds.contentsEnd, block.max()) - start});
        // Guards against an endless loop should a line not move the position forward.
        if (bounds.end <= position)
            break;
        position = bounds.end;
    }
    return lines;
}

std::optional<TextAlignment> textAlignment(TableAlignment alignment)
{
    switch (alignment) {
    case TableAlignment::left:
        return TextAlignment::left;
    case TableAlignment::center:
        return TextAlignment::center;
    case TableAlignment::right:
        return TextAlignment::right;
    case TableAlignment::none:
        // No alignment becomes an empty value rather than left, so the renderer can tell the two
        // apart.
        break;
    }
    return std::nullopt;
}

void boldenHeader(StylingRun& run, const std::vector<TextRange>& header)
{
    for (const TextRange cell : header)
        if (!cell.isEmpty())
            InlineStyles::addEmphasis(run.storage, run.theme(), cell, true, false);
}

void colour(StylingRun& run, TextRange range, const QColor& colour)
{
    TextAttributes attributes;
    attributes.foregroundColor = colour;
    run.storage.addAttributes(attributes, range);
}

void paragraphStyle(StylingRun& run, TextRange range, const ParagraphStyle& style)
{
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    run.storage.addAttributes(attributes, range);
}

// The widths of the cells' source.
std::shared_ptr<const TableCellWidths> measuredCells(const StylingRun& run, const Rows& rows)
{
    std::vector<std::vector<qreal>> widths;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto& rowWidths = widths.emplace_back();
        // Row 0 is flagged as the header, which boldenHeader sets in bold. The rows may differ in
        // their number of cells.
        for (const TextRange cell : rows[r])
            rowWidths.push_back(TableColumns::sourceWidth(
                run.theme().bodyFont, QStringView(run.text()).sliced(cell.location, cell.length), r == 0));
    }
    return std::make_shared<const TableCellWidths>(widths);
}

// Shaping every cell is most of a table's styling, and each key beside a table restyles it
// unchanged: the widths measured last are kept per thread, for the font they were measured in.
std::shared_ptr<const TableCellWidths> sourceCells(const StylingRun& run, const Rows& rows, TextRange table)
{
    constexpr qsizetype kRememberedTables = 64;
    struct Measured {
        QFont font;
        QHash<QString, std::shared_ptr<const TableCellWidths>> cells;
    };
    thread_local Measured measured;
    const QFont& font = run.theme().bodyFont;
    // Checked before the lookup: a change of font, or 64 remembered tables, empties the cache at
    // once, even if this table was in it. There is no eviction one by one.
    if (measured.font != font || measured.cells.size() >= kRememberedTables)
        measured = Measured{font, {}};
    // The key is the source itself, so a table that merely moves in the document, or a second
    // identical one, reuses the widths.
    const QString source = run.text().mid(table.location, table.length);
    if (const auto found = measured.cells.constFind(source); found != measured.cells.cend())
        return *found;
    // Shared ownership lets a pending table keep its widths after the cache has been emptied.
    return *measured.cells.insert(source, measuredCells(run, rows));
}

void layOutAsText(StylingRun& run, const std::vector<TextRange>& rowLines, const Rows& rows, TextRange delimiter,
    const MarkdownNode& markup, std::shared_ptr<const TableCellWidths> sourceCells)
{
    for (size_t r = 0; r < rows.size(); ++r) {
        // Hides whatever lies between the cells. The empty cell added at the end of the line makes
        // the closing pipe count as a gap too. For "| a | b |" at 0, the cells {2, 1} and {6, 1}
        // leave {0, 2}, {3, 3} and {7, 2} hidden.
        qsizetype position = rowLines[r].location;
        std::vector<TextRange> cells = rows[r];
        cells.push_back({rowLines[r].max(), 0});
        for (const TextRange cell : cells) {
            if (position < cell.location)
                run.result.hiddenRanges.push_back({position, cell.location - position});
            position = std::max(position, cell.max());
        }
    }
    boldenHeader(run, rows.front());

    // Starts one character early, on the line break before the delimiter row, so {10, 7} becomes
    // {9, 8}. The delimiter must therefore not be the first line of the text; apply passes the
    // line after the header.
    const TextRange hiddenDelimiter{delimiter.location - 1, delimiter.length + 1};
    run.result.hiddenRanges.push_back(hiddenDelimiter);
    paragraphStyle(run, hiddenDelimiter, LineHelpers::collapsedLineStyle());

    const std::span<const TableAlignment> alignments = markup.columnAlignments();
    // The columns are not aligned here: the rows, alignments and measured widths are handed on
    // through the styler.
    run.styler.pendingTables.push_back(
        {rows, {alignments.begin(), alignments.end()}, delimiter, std::move(sourceCells)});
}

void showSource(StylingRun& run, const std::vector<TextRange>& lines, TextRange delimiter)
{
    const QString& text = run.text();
    const QColor& muted = run.theme().codeCommentColor;
    for (const TextRange line : lines) {
        // Tracks code spans by backticks, afresh on each line. A pipe between backticks, or one
        // after a backslash, belongs to a cell and keeps its colour; the backslash skips the
        // character after it.
        bool inCode = false;
        for (qsizetype i = line.location; i < line.max(); ++i) {
            const QChar c = text[i];
            if (c == u'`')
                inCode = !inCode;
            else if (c == u'\\')
                ++i;
            else if (c == u'|' && !inCode)
                colour(run, {i, 1}, muted);
        }
    }
    colour(run, delimiter, muted);
}

// The ranges hidden in the table. Blocks are styled in order and apart, so only the entries added
// since its styling began can reach into it; reading those alone keeps a document of many tables
// from scanning every earlier entry for each cell.
std::vector<TextRange> hiddenIn(const StylingRun& run, TextRange table, size_t addedFrom)
{
    std::vector<TextRange> hidden;
    const PositionedRanges& ranges = run.result.hiddenRanges;
    // The start is held to the list's size, so an index beyond its end gives an empty result.
    for (auto it = ranges.begin() + std::ptrdiff_t(std::min(addedFrom, ranges.size())); it != ranges.end(); ++it)
        if (it->intersects(table))
            hidden.push_back(*it);
    return hidden;
}

// The cell as styled, without the characters the inline passes hid.
AttributedText visibleCell(const StylingRun& run, TextRange cell, const std::vector<TextRange>& hiddenInTable)
{
    AttributedText copy = run.storage.attributedSubstring(cell);
    std::vector<TextRange> hidden;
    for (const TextRange range : hiddenInTable) {
        const TextRange inside = range.intersection(cell);
        // Shifted to offsets within the cell, as the copy starts at 0.
        if (inside.length > 0)
            hidden.push_back({inside.location - cell.location, inside.length});
    }
    // Goes from last to first so that a removal does not shift the offsets still to come. For
    // **a** with {0, 2} and {3, 2} hidden, cutting {3, 2} leaves **a, and {0, 2} still fits.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
        copy.replaceCharacters(*it, QString());
    return copy;
}

// Writes whole sizes with a decimal, 14 as 14.0, while 13.5 stays as it is.
QString pointSizeText(qreal points)
{
    QString written = QString::number(points, 'g', 15);
    if (!written.contains(u'.') && !written.contains(u'e'))
        written += QStringLiteral(".0");
    return written;
}

// The table drawn as a picture by the renderer, or found among those it drew before.
std::optional<TableRenderer::Rendered> tablePicture(
    StylingRun& run, TextRange table, const Rows& rows, const MarkdownNode& markup, qreal width, size_t hiddenFrom,
    TextRange source)
{
    const MarkdownTheme& theme = run.theme();
    const qreal points = Font::pointSize(theme.bodyFont);
    // Text colour, font family, size and source tell pictures apart, and the width goes in beside
    // the key, so a change to one of these leads to a new picture.
    const QString key = theme.textColor.name(QColor::HexArgb) + u'|' + theme.bodyFont.family() + u'|'
        + pointSizeText(points) + u'|' + run.text().mid(source.location, source.length);
    TableRenderer& tables = run.stores().tables;
    // Looked up before the cells are copied, so a picture already drawn costs no cell work.
    if (auto found = tables.cached(width, key))
        return found;

    const std::vector<TextRange> hidden = hiddenIn(run, table, hiddenFrom);
    std::vector<std::vector<AttributedText>> cells;
    for (const auto& row : rows) {
        auto& strings = cells.emplace_back();
        for (const TextRange cell : row)
            strings.push_back(visibleCell(run, cell, hidden));
    }
    std::vector<std::optional<TextAlignment>> alignments;
    for (const TableAlignment alignment : markup.columnAlignments())
        alignments.push_back(textAlignment(alignment));
    // At 13 points this gives 19.5 and, rounded from 6.5, 7.
    const TableRenderer::Spacing spacing{points * 1.5, std::round(points * 0.5)};
    return tables.render(cells, alignments, width, spacing, theme.thematicBreakColor, key);
}

bool drawWideTable(
    StylingRun& run, TextRange table, const Rows& rows, const MarkdownNode& markup, qreal width, size_t hiddenFrom)
{
    if (rows.empty())
        return false;
    const MarkdownTheme& theme = run.theme();
    // Must precede tablePicture, which copies the cells as the storage has them at that moment.
    boldenHeader(run, rows.front());

    const QString& text = run.text();
    // Leaves off the trailing line breaks, so they are neither covered by the picture nor part of
    // its key.
    TextRange source = table;
    while (source.length > 0 && (text[source.max() - 1] == u'\r' || text[source.max() - 1] == u'\n'))
        --source.length;

    const auto rendered = tablePicture(run, table, rows, markup, width, hiddenFrom, source);
    // The caller then shows the source; so far just the header's emphasis has been applied.
    if (!rendered)
        return false;

    const qreal height = rendered->size.height();
    // The first line is made as tall as the picture and the rest collapse, so together they take
    // up the picture's height. The gap below the table moves to the last line: for three lines and
    // a height of 120, the first is 120 tall with no spacing, the second collapsed, and the third
    // collapsed with the theme's paragraph spacing.
    ParagraphStyle picture = run.styler.lineStyle(theme.bodyFont);
    picture.lineSpacing = 0;
    picture.minimumLineHeight = picture.maximumLineHeight = height;
    paragraphStyle(run, source, picture);
    const TextRange firstLine = LineRule::lineRange(text, {source.location, 0}).intersection(source);
    if (firstLine.max() < source.max()) {
        paragraphStyle(run, {firstLine.max(), source.max() - firstLine.max()}, LineHelpers::collapsedLineStyle());
        ParagraphStyle last = LineHelpers::collapsedLineStyle();
        last.paragraphSpacing = theme.paragraphSpacing;
        paragraphStyle(run, LineRule::lineRange(text, {source.max(), 0}).intersection(source), last);
        picture.paragraphSpacing = 0;
        paragraphStyle(run, firstLine, picture);
    }

    // Added after the cells were read. Any earlier, hiddenIn would find the whole table hidden and
    // the cells would be drawn empty.
    run.result.hiddenRanges.push_back(source);
    run.result.images.push_back({source, rendered->url, rendered->size, false, 0});
    return true;
}

} // namespace

void apply(StylingRun& run, const BlockRange& block)
{
    const MarkdownNode& markup = *block.markup;
    const QString& text = run.text();
    // Taken before the inline styles run, so that the ranges they hide are among those hiddenIn
    // reads.
    const size_t hiddenFrom = run.result.hiddenRanges.size();
    InlineStyles::apply(run, markup);

    std::vector<TextRange> lines = tableLines(text, block.utf16Range);
    // A delimiter row needs a header above it, so the search starts at 1. Lines before the header
    // are dropped: with the delimiter at 3, two are erased, leaving the header at 0 and the
    // delimiter at 1.
    for (size_t j = 1; j < lines.size(); ++j) {
        if (TableInputHandler::isDelimiterRow(lines[j], text)) {
            if (j >= 2)
                lines.erase(lines.begin(), lines.begin() + qsizetype(j) - 1);
            break;
        }
    }
    if (lines.size() < 2)
        return;

    const TextRange table{lines.front().location, block.utf16Range.max() - lines.front().location};
    const TextRange delimiter = lines[1];
    // The delimiter row is left out, and rows is built in the same order, so rows[r] always
    // belongs to rowLines[r] in layOutAsText.
    std::vector<TextRange> rowLines{lines.front()};
    rowLines.insert(rowLines.end(), lines.begin() + 2, lines.end());
    Rows rows;
    for (const TextRange line : rowLines)
        rows.push_back(TableInputHandler::cells(line, text));

    // The theme's content width caps the column, and stands alone when no column width is given.
    const qreal available
        = std::min(run.styler.columnWidth.value_or(std::numeric_limits<qreal>::infinity()), run.theme().contentWidth());
    std::shared_ptr<const TableCellWidths> cells = sourceCells(run, rows, table);
    // Decided before the caret is looked at: a table that fits is aligned even while it is being
    // edited.
    if (TableColumns::sourceTableWidth(run.theme().bodyFont, cells->columns()) <= available) {
        layOutAsText(run, rowLines, rows, delimiter, markup, std::move(cells));
        return;
    }

    const std::optional<qsizetype> caret = run.styler.typingCursor;
    const bool caretInTable = LineHelpers::cursorIsOnLines(table, text, caret) || (caret && table.contains(*caret));
    // The caret is tested first, so no picture is drawn for a table being edited.
    if (caretInTable || !drawWideTable(run, table, rows, markup, available, hiddenFrom))
        showSource(run, lines, delimiter);
}

} // namespace bw::TableStyles
