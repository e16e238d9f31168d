#pragma once

#include "text/TextRange.h"

#include <QtGlobal>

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

    friend bool operator==(const TableRule&, const TableRule&) = default;
};

} // namespace bw
