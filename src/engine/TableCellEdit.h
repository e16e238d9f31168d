#pragma once

#include "document/markdown/BlockRange.h"
#include "styling/TableRule.h"
#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace bw {

class AttributedText;

// Words typed or taken away inside a cell of a table shown as aligned text leave every cell what
// it was but that one, whose width alone changes: its row is lined up again, and when it widens
// its column the cells after that column move over by as much in every row. Nothing of the
// table is measured or styled again but that row.
struct TableCellEdit {
    // The table's rule as the change leaves it.
    TableRule rule;
    // What was lined up again: the row's line, or the table's lines when a column widened.
    TextRange lined;

    // Lines the table up after the change in the storage, whose text is the new one; rule is the
    // table's rule before the change, moved with it, and replaced the characters it took away.
    // None, with nothing written, when the change is not inside one cell, may narrow a column,
    // widens a centred or right-aligned column or makes the table too wide for the available
    // width.
    static std::optional<TableCellEdit> lineUp(AttributedText& storage, const BlockRange& table, const TableRule& rule,
        const TextChange& change, const QString& replaced, const QFont& body, qreal available);

    // Whether a table too wide for the column stays so: the change inside one cell's words left
    // that cell's source no narrower, so no column narrowed.
    static bool leavesSourceWide(
        const QString& text, const TextChange& change, const QString& replaced, const QFont& body);

private:
    // The index of the cell whose words hold the change with room on either side.
    static std::optional<size_t> cellHolding(const std::vector<TextRange>& cells, const TextChange& change);
    // The widths of the cell before and after the change.
    struct Widths {
        qreal before = 0;
        qreal after = 0;
    };
    // The cell's styled widths, the one before rebuilt from the storage and the characters the
    // change replaced.
    static Widths laidOutWidths(
        const AttributedText& storage, TextRange cell, const TextChange& change, const QString& replaced);
    // The widths of the cell's source.
    static Widths sourceWidths(const QString& text, TextRange cell, const TextChange& change, const QString& replaced,
        const QFont& body, bool header);
    // The column's width as the change leaves it; none when it may narrow.
    static std::optional<qreal> column(qreal width, Widths cell);
    // Moves the cells after the column over by the shift in every row but the edited one.
    static void shiftAfter(
        AttributedText& storage, TextRange rows, TextRange delimiter, TextRange edited, size_t column, qreal shift);
};

} // namespace bw
