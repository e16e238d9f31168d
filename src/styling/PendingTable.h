#pragma once

#include "document/markdown/MarkdownNode.h"
#include "styling/TableCellWidths.h"
#include "text/TextRange.h"

#include <memory>
#include <vector>

namespace bw {

// A table that fits the column, recorded by the table pass and lined up once hiding is done.
struct PendingTable {
    // Per row the cell content ranges: the header row first; the delimiter row is no row.
    std::vector<std::vector<TextRange>> rows;
    // One per column; empty when the node is no table.
    std::vector<TableAlignment> alignments;
    // The delimiter row's line content, without its line break.
    TextRange delimiter;
    // The width of each cell as measured from its source.
    std::shared_ptr<const TableCellWidths> sourceCells;

    friend bool operator==(const PendingTable&, const PendingTable&) = default;
};

} // namespace bw
