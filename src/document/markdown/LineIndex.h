#pragma once

#include "text/ChunkedList.h"
#include "text/TextChange.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bw {

// Turns the parser's positions (1-based lines, 1-based UTF-8 byte columns) into UTF-16 offsets.
// Lines end at line feeds only; a carriage return is an ordinary character of its line. Copies
// share one table; the lines are kept in chunks that updated indexes share, so an update copies
// only the chunks around the lines it scanned.
class LineIndex {
public:
    LineIndex()
        : LineIndex(QString())
    {
    }
    explicit LineIndex(const QString& text);

    // The index of the changed text, scanning only the lines the change touched.
    LineIndex updated(const QString& newText, const TextChange& change) const;

    // At least one line: an empty text has one.
    int lineCount() const { return int(m_data->lines.size()); }
    // UTF-16 offset of a 1-based line's start; line 1 starts at 0.
    qsizetype lineStart(int line) const;
    // The 1-based number of the line that holds the offset; the last line for one past the end.
    int lineHolding(qsizetype offset) const;
    qsizetype startOfLineHolding(qsizetype offset) const { return lineStart(lineHolding(offset)); }
    qsizetype length() const { return m_data->length; }
    const QString& text() const { return m_data->text; }
    // Lets go of the text when no other index shares this table; offsets on lines that hold wide
    // units cannot be found afterwards, so only an update may follow.
    void releaseText();
    // True for a 1-based line that holds a unit above U+007F.
    bool isWideLine(int line) const;

    // The offset of a 1-based line and a 1-based UTF-8 byte column; a column inside a character
    // resolves to the offset after it, one past the line's end to the next line's start.
    std::optional<qsizetype> offset(int line, int column) const;
    // The 1-based number of the line that starts exactly at the offset.
    std::optional<int> line(qsizetype startingAt) const;

private:
    struct Line {
        qsizetype start = 0;
        // Whether the line holds a unit above U+007F.
        bool wide = false;
    };
    struct ShiftLine {
        void operator()(Line& line, qsizetype shift) const { line.start += shift; }
    };
    // An update copies the chunks it touches and the chunk table: chunks this long keep both small.
    using Lines = ChunkedList<Line, qsizetype, ShiftLine, 512>;
    struct Data {
        // Tells this table from every other, for the marks kept by offset().
        quint64 generation = 0;
        QString text;
        qsizetype length = 0;
        Lines lines;
    };
    explicit LineIndex(std::shared_ptr<Data> data)
        : m_data(std::move(data))
    {
    }

    static std::shared_ptr<Data> newData(const QString& text);
    // Scans the text's lines from `start`, a line start, until a line starts at `stop` or the
    // text ends, appending them (the first starts at `start`).
    static void scanLines(
        const QString& text, qsizetype start, std::optional<qsizetype> stop, std::vector<Line>& lines);
    static qsizetype bytesOf(char16_t unit, const char16_t* next, const char16_t* end);
    const std::vector<std::pair<qsizetype, qsizetype>>& lineMarks(int line, qsizetype start, qsizetype end) const;

    // Never changed once made, except by releaseText() while nothing else holds it.
    std::shared_ptr<Data> m_data;
};

} // namespace bw
