/*
 * Answers questions about single lines and fonts for the block passes, without keeping any state.
 * Positions count UTF-16 units from the start of the whole text, and LineRule decides where a line
 * starts and ends.
 */
#include "styling/LineHelpers.h"

#include "platform/Font.h"
#include "text/LineRule.h"

#include <algorithm>

namespace bw::LineHelpers {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

ParagraphStyle collapsedLineStyle()
{
    ParagraphStyle style;
    style.minimumLineHeight = 0.01;
    style.maximumLineHeight = 0.01;
    return style;
}

std::optional<TextRange> setextUnderlineRange(TextRange block, const QString& text)
{
    // Bounds come first, because block.max() - 1 is used as a position in the text below.
    if (block.isEmpty() || block.location < 0 || block.max() > text.size())
        return std::nullopt;
    const LineRule::Bounds line = LineRule::lineBounds(text, {block.max() - 1, 0});
    // A last line that starts where the block does means a one-line block. For "Title\n---" at 0
    // the last line starts at 6, so it goes on to the mark test.
    if (line.start <= block.location || line.start >= line.contentsEnd)
        return std::nullopt;
    qsizetype first = line.start;
    qsizetype last = line.contentsEnd;
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    if (first == last)
        return std::nullopt;
    const QStringView marks = QStringView(text).mid(first, last - first);
    const QChar mark = marks.front();
    // Blanks were cut only at the ends, so "- -" and "-=-" both fail here.
    if ((mark != u'-' && mark != u'=') || !std::all_of(marks.begin(), marks.end(), [&](QChar c) { return c == mark; }))
        return std::nullopt;
    return line.contentsRange();
}

bool cursorIsOnLines(TextRange range, const QString& text, std::optional<qsizetype> cursor)
{
    if (!cursor || range.location < 0 || text.size() < range.max())
        return false;
    const LineRule::Bounds lines = LineRule::lineBounds(text, range);
    return lines.start <= *cursor && *cursor <= lines.contentsEnd;
}

QFont sameKind(const QFont& font, const QFont& plain, const QFont& code)
{
    // The code test precedes the traits, so a bold monospaced run becomes the code font as it is.
    if (Font::isMonospaced(font) || font.family() == code.family())
        return code;
    const bool bold = Font::isBold(font);
    const bool italic = Font::isItalic(font);
    if (bold || italic)
        return Font::withTraits(plain, bold, italic);
    return plain;
}

} // namespace bw::LineHelpers
