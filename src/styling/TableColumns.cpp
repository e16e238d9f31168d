/*
 * Measures table cells and works out where each must start, then moves the text there by kerning
 * the character before the cell. Column widths and the gap give the column starts, cellStart()
 * adds the shift for the alignment, and lineUpRow() applies the result to one row. The source
 * widths are a separate, unrounded estimate made from the body font alone.
 */
#include "styling/TableColumns.h"

#include "platform/Font.h"
#include "text/AttributedText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bw::TableColumns {

qreal onGrid(qreal width)
{
    // For example, 10.01 becomes 641 / 64, which is 10.015625.
    return std::round(width * 64) / 64;
}

qreal gap(const QFont& body)
{
    return onGrid(1.5 * Font::pointSize(body));
}

qreal cellWidth(const AttributedText& storage, TextRange cell)
{
    if (cell.isEmpty())
        return 0;
    // Kerns are left out: inside a cell only an inline formula's room has one, added after the
    // table is lined up.
    qreal width = 0;
    storage.enumerateAttributes(cell, [&](const TextAttributes& attributes, TextRange run) {
        const QFontMetricsF metrics(attributes.font.value_or(QFont()));
        width += metrics.horizontalAdvance(storage.string().mid(run.location, run.length));
    });
    return onGrid(width);
}

qreal sourceWidth(const QFont& body, QStringView cell, bool header)
{
    return QFontMetricsF(body).horizontalAdvance(cell.toString()) * (header ? 1.08 : 1.0);
}

qreal sourceTableWidth(const QFont& body, const std::vector<qreal>& columns)
{
    // The size is cast to a signed type before the subtraction, since an unsigned 0 - 1 would wrap
    // to a huge count for a table without columns.
    const qreal gutters = Font::pointSize(body) * 1.5 * qreal(std::max<qsizetype>(qsizetype(columns.size()) - 1, 0));
    return gutters + std::accumulate(columns.begin(), columns.end(), qreal(0));
}

qreal tableWidth(const std::vector<qreal>& columns, qreal gap)
{
    qreal width = 0;
    for (size_t column = 0; column < columns.size(); ++column)
        width += columns[column] + (column > 0 ? gap : 0);
    return std::max<qreal>(width, 0);
}

std::vector<qreal> starts(const std::vector<qreal>& columns, qreal gap)
{
    std::vector<qreal> starts;
    for (size_t column = 0; column < columns.size(); ++column)
        starts.push_back(column == 0 ? 0 : starts.back() + columns[column - 1] + gap);
    return starts;
}

qreal cellStart(size_t column, qreal width, const std::vector<qreal>& columns, const std::vector<qreal>& starts,
    std::span<const TableAlignment> alignments)
{
    // In a column 40 wide, a cell 30 wide leaves 10 spare: centred it starts 5 in, right-aligned
    // 10 in.
    const qreal spare = columns[column] - width;
    const TableAlignment alignment = column < alignments.size() ? alignments[column] : TableAlignment::none;
    const qreal room = alignment == TableAlignment::center ? spare * 0.5
        : alignment == TableAlignment::right               ? spare
                                                           : 0;
    return starts[column] + room;
}

void lineUpRow(AttributedText& storage, const std::vector<TextRange>& cells, std::span<const qreal> widths,
    const std::vector<qreal>& columns, const std::vector<qreal>& starts, std::span<const TableAlignment> alignments,
    size_t from)
{
    // x is where the text laid so far ends. Starting at a later column, it is taken from the
    // previous cell's place, so the cells before it need not be walked again.
    qreal x = from == 0 ? 0 : cellStart(from - 1, widths[from - 1], columns, starts, alignments) + widths[from - 1];
    for (size_t column = from; column < cells.size(); ++column) {
        const TextRange cell = cells[column];
        const qreal target = cellStart(column, widths[column], columns, starts, alignments);
        if (cell.location > 0) {
            // With a first cell 30 wide and the second column starting at 55, the character before
            // the second cell gets a kern of 25.
            if (target - x > 0.01) {
                TextAttributes kern;
                kern.kern = target - x;
                storage.addAttributes(kern, {cell.location - 1, 1});
            } else if (storage.attributesAt(cell.location - 1).kern) {
                storage.removeAttribute(TextAttribute::kern, {cell.location - 1, 1});
            }
        }
        x = target + widths[column];
    }
}

} // namespace bw::TableColumns
