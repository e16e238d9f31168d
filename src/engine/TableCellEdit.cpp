#include "engine/TableCellEdit.h"

#include "document/markdown/PipeTable.h"
#include "styling/TableColumns.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>

namespace bw {

std::optional<qreal> TableCellEdit::column(qreal width, Widths cell)
{
    if (cell.after > width)
        return cell.after;
    // The widest cell narrowed: another cell may now be the widest, or none as wide.
    if (cell.before >= width && cell.after < cell.before)
        return std::nullopt;
    return width;
}

void TableCellEdit::shiftAfter(
    AttributedText& storage, TextRange rows, TextRange delimiter, TextRange edited, size_t column, qreal shift)
{
    const QString& text = storage.string();
    for (qsizetype position = rows.location; position < rows.max();) {
        const LineRule::Bounds bounds = LineRule::lineBounds(text, {position, 0});
        const TextRange line{bounds.start, std::min(bounds.contentsEnd, rows.max()) - bounds.start};
        if (line != delimiter && line != edited) {
            const std::vector<TextRange> cells = TableInputHandler::cells(line, text);
            if (column + 1 < cells.size()) {
                // A cell after another always stands a gap away from it, so it has its kern.
                const qsizetype before = cells[column + 1].location - 1;
                TextAttributes kern;
                kern.kern = storage.attributesAt(before).kern.value_or(0) + shift;
                storage.addAttributes(kern, {before, 1});
            }
        }
        if (bounds.end <= position)
            break;
        position = bounds.end;
    }
}

TableCellEdit::Widths TableCellEdit::laidOutWidths(
    const AttributedText& storage, TextRange cell, const TextChange& change, const QString& replaced)
{
    // The cell as it was: its characters then took the attributes of those around the change.
    AttributedText before = storage.attributedSubstring(cell);
    before.replaceCharacters({change.range.location - cell.location, change.range.length}, replaced);
    return {TableColumns::cellWidth(before, {0, before.length()}), TableColumns::cellWidth(storage, cell)};
}

TableCellEdit::Widths TableCellEdit::sourceWidths(const QString& text, TextRange cell, const TextChange& change,
    const QString& replaced, const QFont& body, bool header)
{
    const QString now = text.mid(cell.location, cell.length);
    const QString was = QString(now).replace(change.range.location - cell.location, change.range.length, replaced);
    return {TableColumns::sourceWidth(body, was, header), TableColumns::sourceWidth(body, now, header)};
}

std::optional<size_t> TableCellEdit::cellHolding(const std::vector<TextRange>& cells, const TextChange& change)
{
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
    const Widths source = sourceWidths(text, cells[*holding], change, replaced, body, false);
    return source.after >= source.before;
}

std::optional<TableCellEdit> TableCellEdit::lineUp(AttributedText& storage, const BlockRange& table,
    const TableRule& rule, const TextChange& change, const QString& replaced, const QFont& body, qreal available)
{
    const QString& text = storage.string();
    const TextRange block = table.utf16Range;
    const TextRange delimiter = rule.range;
    if (!table.markup || delimiter.location < block.location + 1 || !block.contains(change.range.location))
        return std::nullopt;
    // The rows are the header, the line before the delimiter row, and the lines after it.
    const TextRange header = LineRule::lineBounds(text, {delimiter.location - 1, 0}).contentsRange();
    const LineRule::Bounds editedBounds = LineRule::lineBounds(text, {change.range.location, 0});
    const TextRange edited{editedBounds.start, std::min(editedBounds.contentsEnd, block.max()) - editedBounds.start};
    if (header.location < block.location || edited.location < header.location || edited == delimiter)
        return std::nullopt;
    const std::vector<TextRange> cells = TableInputHandler::cells(edited, text);
    const auto holding = cellHolding(cells, change);
    if (!holding)
        return std::nullopt;
    const size_t k = *holding;
    if (k >= rule.columns.size() || k >= rule.sourceColumns.size())
        return std::nullopt;

    const bool isHeader = edited == header;
    const auto columnWidth = column(rule.columns[k], laidOutWidths(storage, cells[k], change, replaced));
    const auto sourceWidth
        = column(rule.sourceColumns[k], sourceWidths(text, cells[k], change, replaced, body, isHeader));
    if (!columnWidth || !sourceWidth)
        return std::nullopt;
    TableCellEdit result{rule, edited};
    result.rule.columns[k] = *columnWidth;
    result.rule.sourceColumns[k] = *sourceWidth;
    if (TableColumns::sourceTableWidth(body, result.rule.sourceColumns) > available)
        return std::nullopt;
    const std::span<const TableAlignment> alignments = table.markup->columnAlignments();
    const TableAlignment alignment = k < alignments.size() ? alignments[k] : TableAlignment::none;
    const qreal shift = *columnWidth - rule.columns[k];
    if (shift != 0 && (alignment == TableAlignment::center || alignment == TableAlignment::right))
        return std::nullopt;

    const qreal gap = TableColumns::gap(body);
    result.rule.width = TableColumns::tableWidth(result.rule.columns, gap);
    std::vector<qreal> widths;
    for (const TextRange each : cells)
        widths.push_back(TableColumns::cellWidth(storage, each));
    TableColumns::lineUpRow(
        storage, cells, widths, result.rule.columns, TableColumns::starts(result.rule.columns, gap), alignments);
    // No row has a cell after the last column.
    if (shift != 0 && k + 1 < result.rule.columns.size()) {
        const TextRange rows{header.location, block.max() - header.location};
        shiftAfter(storage, rows, delimiter, edited, k, shift);
        result.lined = rows;
    }
    return result;
}

} // namespace bw
