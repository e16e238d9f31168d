#pragma once

#include "document/markdown/MarkdownNode.h"
#include "text/TextRange.h"

#include <QFont>
#include <QStringView>

#include <span>
#include <vector>

namespace bw {

class AttributedText;

// How the columns of a table shown as aligned text are measured and lined up: by the table pass
// and its lay-out, and again for the one row a key in a cell changed.
namespace TableColumns {

// A width in whole 64ths of a point. Sums and differences of such widths are exact, so lining up
// part of a table again gives the positions that lining up all of it gives.
qreal onGrid(qreal width);
// The gap between two columns.
qreal gap(const QFont& body);
// The width of the cell's styled text, on the grid; 0 for an empty cell.
qreal cellWidth(const AttributedText& storage, TextRange cell);
// The width of a cell's source in the body font, the header's a little wider for its bold face:
// what decides whether the table fits the column.
qreal sourceWidth(const QFont& body, QStringView cell, bool header);
// The table's width from the source widths of its columns, gaps included.
qreal sourceTableWidth(const QFont& body, const std::vector<qreal>& columns);
// The width of the laid-out table, gaps included.
qreal tableWidth(const std::vector<qreal>& columns, qreal gap);
// Where each column starts.
std::vector<qreal> starts(const std::vector<qreal>& columns, qreal gap);
// Where a cell of the width starts in its column, as the column's alignment puts it.
qreal cellStart(size_t column, qreal width, const std::vector<qreal>& columns, const std::vector<qreal>& starts,
    std::span<const TableAlignment> alignments);
// Lines up one row, from the column on: each cell that does not start where its column and
// alignment put it gets a kern on the character before it, and any other kern there goes.
void lineUpRow(AttributedText& storage, const std::vector<TextRange>& cells, std::span<const qreal> widths,
    const std::vector<qreal>& columns, const std::vector<qreal>& starts, std::span<const TableAlignment> alignments,
    size_t from = 0);

} // namespace TableColumns
} // namespace bw
