/*
 * Keeps edit positions out of the middle of composed characters, and reads lines, blanks and runs
 * from the text a command is given. snapped first clamps a selection and then widens it outward,
 * its start down and its end up, so the result can go straight to slice, which needs a range
 * inside the text. The views handed back point into the caller's text, so that text must outlive
 * them.
 */
#include "commands/CommandText.h"

#include "text/ComposedCharacters.h"

#include <algorithm>

namespace bw::CommandText {

namespace {

qsizetype boundaryAtOrBefore(const QString& text, qsizetype index)
{
    return index >= text.size() ? text.size() : ComposedCharacters::rangeAt(text, index).location;
}

qsizetype boundaryAtOrAfter(const QString& text, qsizetype index)
{
    // Both ends of the text are boundaries already, so rangeAt is asked only about an index
    // strictly inside it.
    if (index <= 0 || index >= text.size())
        return std::clamp<qsizetype>(index, 0, text.size());
    const TextRange character = ComposedCharacters::rangeAt(text, index);
    // With a surrogate pair at 4 and 5, index 4 stays 4 and index 5 becomes 6.
    return character.location == index ? index : character.max();
}

} // namespace

TextRange snapped(const QString& text, TextRange selection)
{
    const TextRange clamped = selection.clampedTo(text.size());
    const qsizetype start = boundaryAtOrBefore(text, clamped.location);
    // A caret must stay a caret: rounding its end up as well would select the character it stands
    // in.
    if (clamped.isEmpty())
        return {start, 0};
    const qsizetype end = boundaryAtOrAfter(text, clamped.max());
    return {start, end - start};
}

QStringView slice(const QString& text, TextRange range)
{
    return QStringView(text).sliced(range.location, range.length);
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

bool isBlank(QStringView text)
{
    return trimmedSpacesAndTabs(text).isEmpty();
}

QStringView lineContents(const QString& text, const LineRule::Bounds& line)
{
    return slice(text, line.contentsRange());
}

std::optional<LineRule::Bounds> previousLine(const QString& text, qsizetype lineStart)
{
    if (lineStart <= 0)
        return std::nullopt;
    // The unit before lineStart belongs to the line break that ends the previous line, so the
    // bounds found there are that line's.
    return LineRule::lineBounds(text, {lineStart - 1, 0});
}

qsizetype trailingWhitespace(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.size() - end;
}

qsizetype leadingWhitespace(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return start;
}

qsizetype longestRun(QStringView text, QChar c)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar unit : text) {
        run = unit == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace bw::CommandText
