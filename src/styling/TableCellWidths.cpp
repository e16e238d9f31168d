/*
 * Keeps a table's cell widths in one flat array, row after row, so that changing one cell and
 * finding its column's widest again needs no other table data. Row and column arguments are not
 * checked against the table's size.
 */
#include "styling/TableCellWidths.h"

#include <algorithm>

namespace bw {

TableCellWidths::TableCellWidths(const std::vector<std::vector<qreal>>& rows)
{
    for (const auto& row : rows)
        m_columnCount = std::max(m_columnCount, row.size());
    // The zeros stay in place for cells that a short row lacks.
    m_widths.resize(rows.size() * m_columnCount, 0);
    for (size_t r = 0; r < rows.size(); ++r)
        std::copy(rows[r].begin(), rows[r].end(), m_widths.begin() + std::ptrdiff_t(r * m_columnCount));
}

std::span<const qreal> TableCellWidths::row(size_t row) const
{
    return std::span<const qreal>(m_widths).subspan(row * m_columnCount, m_columnCount);
}

void TableCellWidths::set(size_t row, size_t column, qreal width)
{
    m_widths[row * m_columnCount + column] = width;
}

qreal TableCellWidths::widest(size_t column) const
{
    // Widths are never negative and a column's width starts at nothing, as when it is measured.
    qreal widest = 0;
    // Steps down one column: with 3 columns, column 1 reads entries 1, 4, 7.
    for (size_t at = column; at < m_widths.size(); at += m_columnCount)
        widest = std::max(widest, m_widths[at]);
    return widest;
}

std::vector<qreal> TableCellWidths::columns() const
{
    std::vector<qreal> columns;
    for (size_t column = 0; column < m_columnCount; ++column)
        columns.push_back(widest(column));
    return columns;
}

} // namespace bw
