#pragma once

#include "styling/TableCellWidths.h"
#include "text/TextRange.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace bw {

// The rule drawn under a table's header.
struct TableRule {
    // The table's delimiter row.
    TextRange range;
    // The width of the laid-out table, in points.
    qreal width = 0;
    // The width of each column as laid out, and as measured from its cells' source (which decides
    // whether the table fits): a key in a cell lines up its row from them while they hold.
    std::vector<qreal> columns;
    std::vector<qreal> sourceColumns;
    // The width of each cell those columns are the widest of, laid out and of its source; shared,
    // as copies of the rule go to the canvas on every key.
    std::shared_ptr<const TableCellWidths> cells;
    std::shared_ptr<const TableCellWidths> sourceCells;

    // The same rule drawn the same way: the kept cell widths only speed up a later key.
    friend bool operator==(const TableRule& a, const TableRule& b)
    {
        return a.range == b.range && a.width == b.width && a.columns == b.columns && a.sourceColumns == b.sourceColumns;
    }
};

} // namespace bw
