#pragma once

#include "document/markdown/BlockRange.h"
#include "styling/TableRule.h"
#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QFont>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace bw {

class AttributedText;
class LineIndex;

// Words typed or taken away inside a cell of a table shown as aligned text leave every cell what
// it was but that one, whose width alone changes: its row is lined up again, and when it widens
// or narrows its column every row is lined up again from that column on, from the widths of its
// cells kept with the table's rule. Nothing of the table is measured or styled again but that
// cell.
struct TableCellEdit {
    // The table's rule as the change leaves it.
    TableRule rule;
    // What was lined up again: the row's line, or the table's lines when a column's width changed.
    TextRange lined;

    // Lines the table up after the change in the storage, whose text is the new one; rule is the
    // table's rule before the change, moved with it, and lines indexes the new text. None, with
    // nothing written, when the change is not inside one cell, the rule keeps no cell widths for
    // the table's rows or the change makes the table too wide for the available width.
    static std::optional<TableCellEdit> lineUp(AttributedText& storage, const BlockRange& table, const TableRule& rule,
        const TextChange& change, const LineIndex& lines, const QFont& body, qreal available);

    // Whether a table too wide for the column stays so: the change inside one cell's words left
    // that cell's source no narrower, so no column narrowed.
    static bool leavesSourceWide(
        const QString& text, const TextChange& change, const QString& replaced, const QFont& body);

private:
    // The index of the cell whose words hold the change with room on either side.
    static std::optional<size_t> cellHolding(const std::vector<TextRange>& cells, const TextChange& change);
    // The row the edited line is, the header's being 0; none when the table's lines are not the
    // index's lines (a line break the index does not take, such as a lone carriage return) or
    // not as many as the rows the widths were kept for.
    static std::optional<size_t> rowOf(const LineIndex& lines, TextRange block, TextRange header, TextRange delimiter,
        TextRange edited, size_t rowCount);
    // Lines up every row of the table's lines but the edited one from the column on.
    static void lineUpOtherRows(AttributedText& storage, TextRange rows, TextRange delimiter, TextRange edited,
        const TableCellWidths& widths, const std::vector<qreal>& columns, std::span<const TableAlignment> alignments,
        qreal gap, size_t column);
};

} // namespace bw
