#pragma once

#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

// Pipe-table rows read line by line as typed, apart from what the Markdown parser makes of them:
// the table pass places cells from them and the editor moves between cells with them.
namespace TableInputHandler {

// One cell of a row: its text without the blanks around it, and the position just after the
// pipe that opens it (the line start for a cell before the first pipe). An all-blank cell has an
// empty content after its first blank when it holds two or more, at its start otherwise.
struct Segment {
    TextRange content;
    qsizetype start = 0;

    friend bool operator==(const Segment&, const Segment&) = default;
};

// The pipe table around a location.
struct Table {
    // The lines without terminators: the header, the delimiter row, then the body rows.
    std::vector<TextRange> rows;
    // The index in rows of the location's line.
    qsizetype row = 0;
    // The header's cell count, equal to the delimiter row's.
    qsizetype columns = 0;

    friend bool operator==(const Table&, const Table&) = default;
};

// The positions of the pipes that separate cells: an escaped pipe or one inside a code span is
// text.
std::vector<qsizetype> pipes(TextRange line, const QString& text);

std::vector<Segment> segments(TextRange line, const QString& text);

// The content of each segment.
std::vector<TextRange> cells(TextRange line, const QString& text);

// Nothing unless the location's line belongs to a header, delimiter row and body rows of
// pipe lines whose header and delimiter row have the same number of cells.
std::optional<Table> table(const QString& text, qsizetype location);

// Whether the whole line text is a delimiter row such as "|---|:-:|".
bool isDelimiterRow(TextRange line, const QString& text);

} // namespace TableInputHandler
} // namespace bw
