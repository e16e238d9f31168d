#include "text/LineRule.h"

namespace bw::LineRule {

namespace {

constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t nextLine = 0x0085;
constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;

using Terminates = bool (*)(QChar);

bool isCrLfAt(const QString& text, qsizetype index)
{
    return index >= 0 && index + 1 < text.size() && text[index] == carriageReturn && text[index + 1] == lineFeed;
}

qsizetype startOfLineAt(const QString& text, qsizetype index, Terminates terminates)
{
    // An index between CR and LF is inside the terminator of the line the CR ends.
    if (isCrLfAt(text, index - 1))
        --index;
    while (index > 0 && !terminates(text[index - 1]))
        --index;
    return index;
}

Bounds boundsOf(const QString& text, TextRange range, Terminates terminates)
{
    Q_ASSERT_X(range.clampedTo(text.size()) == range, "LineRule", "range outside the text");
    range = range.clampedTo(text.size());

    Bounds bounds;
    bounds.start = startOfLineAt(text, range.location, terminates);

    qsizetype index = range.isEmpty() ? range.location : range.max() - 1;
    if (index < text.size() && text[index] == lineFeed && isCrLfAt(text, index - 1))
        --index;
    while (index < text.size() && !terminates(text[index]))
        ++index;
    bounds.contentsEnd = index;
    bounds.end = index == text.size() ? index : index + (isCrLfAt(text, index) ? 2 : 1);
    return bounds;
}

} // namespace

bool isLineTerminator(QChar c)
{
    return isParagraphTerminator(c) || c == lineSeparator;
}

bool isParagraphTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == lineFeed || u == carriageReturn || u == nextLine || u == paragraphSeparator;
}

Bounds lineBounds(const QString& text, TextRange range)
{
    return boundsOf(text, range, isLineTerminator);
}

Bounds paragraphBounds(const QString& text, TextRange range)
{
    return boundsOf(text, range, isParagraphTerminator);
}

TextRange lineRange(const QString& text, TextRange range)
{
    return lineBounds(text, range).range();
}

TextRange paragraphRange(const QString& text, TextRange range)
{
    return paragraphBounds(text, range).range();
}

std::vector<Bounds> lines(const QString& text)
{
    std::vector<Bounds> result;
    qsizetype position = 0;
    while (true) {
        const Bounds line = lineBounds(text, {position, 0});
        result.push_back(line);
        if (line.end == line.contentsEnd)
            break;
        position = line.end;
    }
    return result;
}

} // namespace bw::LineRule
