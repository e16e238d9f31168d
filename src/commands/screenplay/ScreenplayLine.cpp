/*
 * Finds the line around a location and reduces it to the words a reader sees. content() gives the
 * range without terminators, and visibleWords() drops what the element's marks cover within such a
 * range.
 */
#include "commands/screenplay/ScreenplayLine.h"

#include "text/LineRule.h"

namespace bw::ScreenplayLine {

namespace {

bool isWhitespace(QChar c)
{
    // Separator_Space takes in the no-break space as well as the plain one.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isInMarks(qsizetype position, const Screenplay::Element* element)
{
    if (!element)
        return false;
    return std::any_of(
        element->marks.begin(), element->marks.end(), [&](const TextRange& mark) { return mark.contains(position); });
}

} // namespace

TextRange content(const QString& text, qsizetype location)
{
    const TextRange line = LineRule::lineRange(text, {std::clamp<qsizetype>(location, 0, text.size()), 0});
    qsizetype end = line.max();
    while (end > line.location && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r'))
        --end;
    return {line.location, end - line.location};
}

QString visibleWords(const QString& text, TextRange content, const Screenplay::Element* element)
{
    QString words;
    words.reserve(content.length);
    for (qsizetype p = content.location; p < content.max(); ++p)
        if (!isInMarks(p, element))
            words.append(text.at(p));
    // Trimming comes after the marks are gone: if only the "#" of "# Act" is marked, " Act" is
    // left and its space goes here.
    qsizetype start = 0;
    qsizetype end = words.size();
    while (start < end && isWhitespace(words.at(start)))
        ++start;
    while (end > start && isWhitespace(words.at(end - 1)))
        --end;
    return words.mid(start, end - start);
}

} // namespace bw::ScreenplayLine
