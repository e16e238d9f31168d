/*
 * Handles Return, Tab and back-tab inside a pipe table by finding the table at the start of the
 * selection and working with its row and cell ranges. Moving selects a cell's content, and past
 * the last row both Return and Tab build a new row through one helper. The delimiter row counts
 * among the rows but is never a place to stop, so the methods step around it by index. Outside a
 * table they answer none.
 */
#include "editor/input/TableInput.h"

#include <algorithm>

namespace bw::TableInputHandler {

namespace {

// Indexes into the table's rows; body rows start at 2.
constexpr qsizetype headerRow = 0;
constexpr qsizetype delimiterRow = 1;

// A new empty row after row r, the caret between the two spaces of its first cell.
ProposedChange addingRow(const Table& table, qsizetype r)
{
    const qsizetype end = table.rows[r].max();
    QString row = QStringLiteral("\n|");
    for (qsizetype column = 0; column < table.columns; ++column)
        row += QStringLiteral("  |");
    // The caret passes the line break, the pipe and one space: with two columns and a row ending
    // at 20, "\n|  |  |" goes in at 20 and the caret stands at 23.
    return ProposedChange::replacing({end, 0}, row, end + 3);
}

ProposedChange next(const Table& table, qsizetype r, const QString& text)
{
    // Callers coming from the header pass the delimiter row, so the row after it is the first body
    // row. A following row without cells is treated like a missing one.
    if (r + 1 < qsizetype(table.rows.size())) {
        const std::vector<TextRange> following = cells(table.rows[r + 1], text);
        if (!following.empty())
            return ProposedChange::selecting(following.front());
    }
    return addingRow(table, r);
}

// The number of cells of the row whose segment starts at or before the location.
qsizetype cellsStartingBy(const std::vector<Segment>& segments, qsizetype location)
{
    // The count doubles as an index: with the caret in the second cell it is 2, so segments[2] is
    // the next cell and segments[0] the one before.
    return std::count_if(
        segments.begin(), segments.end(), [location](const Segment& segment) { return segment.start <= location; });
}

std::optional<Table> caretTable(const QString& text, TextRange selection)
{
    // Only the start of the selection is checked and used, so Tab and back-tab also work while a
    // whole cell is selected.
    if (selection.location < 0 || selection.location > text.size())
        return std::nullopt;
    return table(text, selection.location);
}

} // namespace

std::optional<ProposedChange> newline(const QString& text, TextRange selection)
{
    if (!selection.isEmpty())
        return std::nullopt;
    const auto found = caretTable(text, selection);
    if (!found)
        return std::nullopt;
    const TextRange row = found->rows[found->row];
    const bool lastBodyRow = found->row > delimiterRow && found->row + 1 == qsizetype(found->rows.size());
    if (lastBodyRow) {
        const std::vector<TextRange> rowCells = cells(row, text);
        // The whole row gives way to a line break, which leaves an empty line under the table and
        // the caret below it. An empty row further up does not end the table; it gets a new row
        // like any other.
        if (std::all_of(rowCells.begin(), rowCells.end(), [](TextRange cell) { return cell.isEmpty(); }))
            return ProposedChange::replacing(row, QStringLiteral("\n"), row.location + 1);
    }
    return addingRow(*found, found->row == headerRow ? delimiterRow : found->row);
}

std::optional<ProposedChange> tab(const QString& text, TextRange selection)
{
    const auto found = caretTable(text, selection);
    if (!found)
        return std::nullopt;
    if (found->row == delimiterRow)
        return next(*found, delimiterRow, text);
    // The qualified name is needed, as the variable being declared hides the function of the same
    // name.
    const std::vector<Segment> segments = TableInputHandler::segments(found->rows[found->row], text);
    const qsizetype k = cellsStartingBy(segments, selection.location);
    if (k < qsizetype(segments.size()))
        return ProposedChange::selecting(segments[k].content);
    return next(*found, found->row == headerRow ? delimiterRow : found->row, text);
}

std::optional<ProposedChange> backtab(const QString& text, TextRange selection)
{
    const auto found = caretTable(text, selection);
    if (!found)
        return std::nullopt;
    if (found->row != delimiterRow) {
        const std::vector<Segment> segments = TableInputHandler::segments(found->rows[found->row], text);
        const qsizetype k = cellsStartingBy(segments, selection.location);
        // A count of 0 or 1 means that no cell lies before the caret's in this row, so the row
        // above is tried.
        if (k >= 2)
            return ProposedChange::selecting(segments[k - 2].content);
    }
    // There is nothing before the header's first cell, so the selection only collapses to its
    // start.
    if (found->row == headerRow)
        return ProposedChange::selecting({selection.location, 0});
    // From the delimiter row or the first body row (1 or 2) this goes to the header; from row 3 it
    // goes to row 2.
    const qsizetype previous = found->row <= delimiterRow + 1 ? headerRow : found->row - 1;
    const std::vector<TextRange> previousCells = cells(found->rows[previous], text);
    if (previousCells.empty())
        return std::nullopt;
    return ProposedChange::selecting(previousCells.back());
}

} // namespace bw::TableInputHandler
