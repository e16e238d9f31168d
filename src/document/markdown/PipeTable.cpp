/*
 * Splits single lines into cells at their unescaped pipes and finds the pipe table around a
 * position by reading outward from its line. Splitting is layered: pipes give boundaries,
 * boundaries give segments, and segments give cell contents. The table search uses the same
 * functions to tell which neighbouring lines belong and to compare the header with the delimiter
 * row. Positions are indexes into the whole text, not into the line.
 */
#include "document/markdown/PipeTable.h"

#include "text/LineRule.h"
#include "text/Regex.h"

namespace bw::TableInputHandler {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The cell's text without the blanks around it. An all-blank cell is typed into where Return puts
// the caret in a new row's "|  |": after its first blank when it has two or more.
TextRange cellContent(const QString& text, qsizetype start, qsizetype end)
{
    qsizetype from = start;
    while (from < end && isBlank(text[from]))
        ++from;
    if (from == end)
        return {end - start >= 2 ? start + 1 : start, 0};
    while (end > from && isBlank(text[end - 1]))
        --end;
    return {from, end - from};
}

// The line at a position without its trailing CR and LF characters.
TextRange lineContent(const QString& text, qsizetype position)
{
    const TextRange line = LineRule::lineRange(text, {position, 0});
    qsizetype end = line.max();
    while (end > line.location && (text[end - 1] == u'\r' || text[end - 1] == u'\n'))
        --end;
    return {line.location, end - line.location};
}

bool isPipeLine(const QString& text, TextRange content)
{
    return !content.isEmpty() && !pipes(content, text).empty();
}

} // namespace

std::vector<qsizetype> pipes(TextRange line, const QString& text)
{
    std::vector<qsizetype> found;
    bool inCode = false;
    const qsizetype end = std::min(line.max(), text.size());
    for (qsizetype i = line.location; i < end; ++i) {
        const QChar c = text[i];
        // A backslash skips the character after it, inside code as well, so in "a \| b | c" only
        // the second pipe is found. A backtick that is never closed hides the pipes after it.
        if (c == u'\\')
            ++i;
        else if (c == u'`')
            inCode = !inCode;
        else if (c == u'|' && !inCode)
            found.push_back(i);
    }
    return found;
}

std::vector<Segment> segments(TextRange line, const QString& text)
{
    // The position before the line stands in for an opening pipe and the line's end for a closing
    // one. For "| a | b |" at 0 the boundaries are -1, 0, 4, 8 and 9, giving an empty segment,
    // "a", "b" and another empty one.
    std::vector<qsizetype> boundaries{line.location - 1};
    const std::vector<qsizetype> separators = pipes(line, text);
    boundaries.insert(boundaries.end(), separators.begin(), separators.end());
    boundaries.push_back(line.max());

    std::vector<Segment> result;
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        const qsizetype start = boundaries[i] + 1;
        result.push_back({cellContent(text, start, boundaries[i + 1]), start});
    }
    // Outer pipes leave an empty segment at each end. At most one is dropped there, so blank cells
    // further in keep their column.
    const bool several = result.size() > 1;
    if (several && result.back().content.isEmpty())
        result.pop_back();
    if (!result.empty() && result.front().content.isEmpty())
        result.erase(result.begin());
    return result;
}

std::vector<TextRange> cells(TextRange line, const QString& text)
{
    std::vector<TextRange> result;
    for (const Segment& segment : segments(line, text))
        result.push_back(segment.content);
    return result;
}

// A bare "---" passes too; the table search tests only lines already known to hold a pipe.
bool isDelimiterRow(TextRange line, const QString& text)
{
    // Each run of white space is taken whole: next to an optional bar, runs that could split
    // between two quantifiers took quadratic time on a long line of spaces.
    static const Regex delimiter(QStringLiteral(R"(^\s*+(?:\|\s*+)?:?-+:?\s*+(?:\|\s*+:?-+:?\s*+)*(?:\|\s*+)?$)"));
    return delimiter.hasMatch(text, line);
}

std::optional<Table> table(const QString& text, qsizetype location)
{
    const qsizetype length = text.size();
    const TextRange caretLine = lineContent(text, std::clamp<qsizetype>(location, 0, length));
    if (!isPipeLine(text, caretLine))
        return std::nullopt;

    std::vector<TextRange> lines{caretLine};
    qsizetype caretIndex = 0;
    for (qsizetype start = caretLine.location; start > 0;) {
        const TextRange above = lineContent(text, start - 1);
        if (!isPipeLine(text, above))
            break;
        lines.insert(lines.begin(), above);
        ++caretIndex;
        start = above.location;
    }
    for (qsizetype next = LineRule::lineRange(text, {caretLine.location, 0}).max(); next < length;) {
        const TextRange below = lineContent(text, next);
        if (!isPipeLine(text, below))
            break;
        lines.push_back(below);
        next = LineRule::lineRange(text, {below.location, 0}).max();
    }
    if (lines.size() < 2)
        return std::nullopt;

    // A delimiter row needs a header above it, so the search starts at the second line. The first
    // match decides, and later ones count as body rows.
    size_t delimiter = 1;
    while (delimiter < lines.size() && !isDelimiterRow(lines[delimiter], text))
        ++delimiter;
    if (delimiter == lines.size())
        return std::nullopt;
    const qsizetype header = qsizetype(delimiter) - 1;
    // Pipe lines above the header are not part of the table: with the header at index 1, a caret
    // at 0 finds nothing and one at 2 gets row 1.
    if (caretIndex < header)
        return std::nullopt;

    const qsizetype columns = qsizetype(cells(lines[header], text).size());
    if (columns == 0 || columns != qsizetype(cells(lines[delimiter], text).size()))
        return std::nullopt;
    return Table{{lines.begin() + header, lines.end()}, caretIndex - header, columns};
}

} // namespace bw::TableInputHandler
