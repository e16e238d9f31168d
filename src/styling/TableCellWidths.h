#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

namespace bw {

// The width of every cell of a table, row by row with the header first; a row short of cells
// counts the missing ones as empty. Kept with a table's rule so that a key which narrows a cell
// finds its column's new width among the numbers kept, without measuring the table again.
class TableCellWidths {
public:
    TableCellWidths() = default;
    // From each row's widths, in order.
    explicit TableCellWidths(const std::vector<std::vector<qreal>>& rows);

    size_t rowCount() const { return m_columnCount == 0 ? 0 : m_widths.size() / m_columnCount; }
    size_t columnCount() const { return m_columnCount; }
    // One row's widths, one per column.
    std::span<const qreal> row(size_t row) const;
    void set(size_t row, size_t column, qreal width);
    // The width of the column's widest cell.
    qreal widest(size_t column) const;
    // The width of each column's widest cell.
    std::vector<qreal> columns() const;

    friend bool operator==(const TableCellWidths&, const TableCellWidths&) = default;

private:
    size_t m_columnCount = 0;
    // Row after row.
    std::vector<qreal> m_widths;
};

} // namespace bw
