/*
 * Realigns a table after a change inside one cell, using the cell widths kept with its rule.
 * lineUp() finds the edited line, cell and row, measures that cell in the new text and puts its
 * widths into copies of the kept ones, from which the column's width is taken again. Only once the
 * source is known to fit does it write to the storage: first the edited row, then, if the column's
 * width changed and cells must move, the other rows. leavesSourceWide() is a separate check that
 * compares the cell's source before and after the change and writes nothing.
 */
#include "engine/TableCellEdit.h"

#include "document/markdown/LineIndex.h"
#include "document/markdown/PipeTable.h"
#include "styling/TableColumns.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>
#include <memory>

namespace bw {

std::optional<size_t> TableCellEdit::rowOf(
    const LineIndex& lines, TextRange block, TextRange header, TextRange delimiter, TextRange edited, size_t rowCount)
{
    const int first = lines.lineHolding(header.location);
    // The delimiter row is no row.
    if (size_t(lines.lineHolding(block.max() - 1) - first) != rowCount)
        return std::nullopt;
    return size_t(lines.lineHolding(edited.location) - first) - (edited.location > delimiter.location ? 1 : 0);
}

void TableCellEdit::lineUpOtherRows(AttributedText& storage, TextRange rows, TextRange delimiter, TextRange edited,
    const TableCellWidths& widths, const std::vector<qreal>& columns, std::span<const TableAlignment> alignments,
    qreal gap, size_t column)
{
    const QString& text = storage.string();
    const std::vector<qreal> starts = TableColumns::starts(columns, gap);
    size_t row = 0;
    for (qsizetype position = rows.location; position < rows.max();) {
        const LineRule::Bounds bounds = LineRule::lineBounds(text, {position, 0});
        const TextRange line{bounds.start, std::min(bounds.contentsEnd, rows.max()) - bounds.start};
        if (line != delimiter) {
            if (line != edited)
                TableColumns::lineUpRow(storage, TableInputHandler::cells(line, text), widths.row(row), columns, starts,
                    alignments, column);
            // The edited row is skipped but still counted, or the rows below it would be given the
            // widths of the row above them.
            ++row;
        }
        // A line that does not lead past its own start would keep the loop here for good.
        if (bounds.end <= position)
            break;
        position = bounds.end;
    }
}

std::optional<size_t> TableCellEdit::cellHolding(const std::vector<TextRange>& cells, const TextChange& change)
{
    // Both comparisons are strict: in a cell from 10 to 15 a change from 11 to 14 is held, but one
    // that starts at 10 or ends at 15 is not.
    const auto holding = std::find_if(cells.begin(), cells.end(),
        [&](TextRange cell) { return cell.location < change.range.location && change.range.max() < cell.max(); });
    if (holding == cells.end())
        return std::nullopt;
    return size_t(holding - cells.begin());
}

bool TableCellEdit::leavesSourceWide(
    const QString& text, const TextChange& change, const QString& replaced, const QFont& body)
{
    const LineRule::Bounds bounds = LineRule::lineBounds(text, {change.range.location, 0});
    const std::vector<TextRange> cells = TableInputHandler::cells(bounds.contentsRange(), text);
    const auto holding = cellHolding(cells, change);
    if (!holding)
        return false;
    const TextRange cell = cells[*holding];
    const QString now = text.mid(cell.location, cell.length);
    // The text already holds the change, so the old cell is rebuilt by putting the replaced text
    // back: "abXd" with "X" typed over "c" was "abcd".
    const QString was = QString(now).replace(change.range.location - cell.location, change.range.length, replaced);
    return TableColumns::sourceWidth(body, now, false) >= TableColumns::sourceWidth(body, was, false);
}

std::optional<TableCellEdit> TableCellEdit::lineUp(AttributedText& storage, const BlockRange& table,
    const TableRule& rule, const TextChange& change, const LineIndex& lines, const QFont& body, qreal available)
{
    const QString& text = storage.string();
    const TextRange block = table.utf16Range;
    const TextRange delimiter = rule.range;
    // The delimiter row must start past the block's start, so that the position before it, used to
    // find the header, is still in the block.
    if (!table.markup || !rule.cells || !rule.sourceCells || delimiter.location < block.location + 1
        || !block.contains(change.range.location))
        return std::nullopt;
    // The rows are the header, the line before the delimiter row, and the lines after it.
    const TextRange header = LineRule::lineBounds(text, {delimiter.location - 1, 0}).contentsRange();
    const LineRule::Bounds editedBounds = LineRule::lineBounds(text, {change.range.location, 0});
    const TextRange edited{editedBounds.start, std::min(editedBounds.contentsEnd, block.max()) - editedBounds.start};
    // A block may have lines before the header; an edit there or in the delimiter row is in no row
    // of the table.
    if (header.location < block.location || edited.location < header.location || edited == delimiter)
        return std::nullopt;
    const std::vector<TextRange> cells = TableInputHandler::cells(edited, text);
    const auto holding = cellHolding(cells, change);
    const auto row = rowOf(lines, block, header, delimiter, edited, rule.cells->rowCount());
    // A row may have fewer cells than the table has columns but not more, which also keeps the
    // cell's index within the column widths. Both width tables must agree in size, since the same
    // row and column are set in each.
    const size_t columnCount = rule.columns.size();
    if (!holding || !row || cells.size() > columnCount || rule.cells->columnCount() != columnCount
        || rule.sourceCells->columnCount() != columnCount || rule.sourceCells->rowCount() != rule.cells->rowCount())
        return std::nullopt;
    const size_t k = *holding;

    TableCellEdit result{rule, edited};
    // The widths are changed in copies, so the rule passed in keeps its own even when this returns
    // nothing.
    auto laidOut = std::make_shared<TableCellWidths>(*rule.cells);
    laidOut->set(*row, k, TableColumns::cellWidth(storage, cells[k]));
    auto source = std::make_shared<TableCellWidths>(*rule.sourceCells);
    const QStringView cellSource = QStringView(text).sliced(cells[k].location, cells[k].length);
    source->set(*row, k, TableColumns::sourceWidth(body, cellSource, edited == header));
    // Taken over all rows, so the column narrows too when its widest cell shrinks, though no
    // further than the next widest.
    result.rule.columns[k] = laidOut->widest(k);
    result.rule.sourceColumns[k] = source->widest(k);
    // This must come before the first row is lined up, as nothing written to the storage is undone
    // here.
    if (TableColumns::sourceTableWidth(body, result.rule.sourceColumns) > available)
        return std::nullopt;

    const qreal gap = TableColumns::gap(body);
    const std::span<const TableAlignment> alignments = table.markup->columnAlignments();
    const std::vector<qreal>& columns = result.rule.columns;
    result.rule.width = TableColumns::tableWidth(columns, gap);
    TableColumns::lineUpRow(
        storage, cells, laidOut->row(*row), columns, TableColumns::starts(columns, gap), alignments);
    // The cells of a column that keeps to the left stay where they are when its width changes:
    // only those after it move.
    const TableAlignment alignment = k < alignments.size() ? alignments[k] : TableAlignment::none;
    const bool aligned = alignment == TableAlignment::center || alignment == TableAlignment::right;
    // With the edit in column 1 of three, the other rows move from column 2 on when it keeps to
    // the left, but from column 1 when it is centred or right-aligned. For a last column that
    // keeps to the left nothing is left to move, and only the edited row is reported.
    const size_t moving = aligned ? k : k + 1;
    if (columns[k] != rule.columns[k] && moving < columns.size()) {
        const TextRange rows{header.location, block.max() - header.location};
        lineUpOtherRows(storage, rows, delimiter, edited, *laidOut, columns, alignments, gap, moving);
        result.lined = rows;
    }
    result.rule.cells = std::move(laidOut);
    result.rule.sourceCells = std::move(source);
    return result;
}

} // namespace bw
