/*
 * Recognises a bullet or a number at the start of a line by scanning forward once. marker finds
 * the line's bounds, skips the indentation and requires a space after the marker; for bullets
 * alone it then calls readTaskBox, which moves contentStart past a box if there is one. Positions
 * in the result are offsets into the whole text, not into the line.
 */
#include "document/markdown/ListMarkerParser.h"

#include "text/ComposedCharacters.h"
#include "text/LineRule.h"

#include <limits>

namespace bw::ListMarkerParser {

namespace {

// ASCII digits only, which decimal relies on when it subtracts "0".
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

std::optional<qint64> decimal(QStringView digits)
{
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, so the value cannot overflow: 9223372036854775807 is read,
        // 9223372036854775808 gives nothing.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void readTaskBox(const QString& text, ListMarker& marker)
{
    const qsizetype open = marker.contentStart;
    if (open + 2 >= marker.contentsEnd || text[open] != u'[')
        return;
    // The mark is one character as the writer sees it, so an emoji or an accented letter ticks
    // the box as a plain "x" does.
    const TextRange mark = ComposedCharacters::rangeAt(text, open + 1);
    const qsizetype close = mark.max();
    if (close >= marker.contentsEnd || text[close] != u']')
        return;
    const QChar first = text[mark.location];
    if (mark.length == 1 && (first == u'\t' || first == u'[' || first == u']'))
        return;
    marker.boxStart = open;
    // For "- [x] a" at offset 0 the box starts at 2, its tail is {3, 2} and the content starts at
    // 6.
    marker.boxTail = {open + 1, mark.length + 1};
    marker.checked = !(mark.length == 1 && first == u' ');
    marker.contentStart = close + 1;
    if (marker.contentStart < marker.contentsEnd && text[marker.contentStart] == u' ')
        ++marker.contentStart;
}

} // namespace

std::optional<ListMarker> marker(const QString& text, qsizetype lineContaining)
{
    if (lineContaining < 0 || lineContaining > text.size())
        return std::nullopt;
    const LineRule::Bounds line = LineRule::lineBounds(text, {lineContaining, 0});
    const qsizetype end = line.contentsEnd;
    qsizetype p = line.start;
    while (p < end && (text[p] == u' ' || text[p] == u'\t'))
        ++p;
    if (p >= end)
        return std::nullopt;

    ListMarker marker;
    marker.lineStart = line.start;
    marker.indent = p - line.start;
    marker.markerStart = p;
    marker.contentsEnd = end;
    const QChar first = text[p];
    if (first == u'-' || first == u'*' || first == u'+') {
        if (p + 1 >= end || text[p + 1] != u' ')
            return std::nullopt;
        marker.kind = ListMarker::Kind::bullet;
        marker.markerRange = {p, 2};
        marker.contentStart = p + 2;
        readTaskBox(text, marker);
        return marker;
    }
    if (!isDigit(first))
        return std::nullopt;
    qsizetype q = p;
    while (q < end && isDigit(text[q]))
        ++q;
    // The bound is tested first, so both reads stay within the line. "12. a" passes with q at 2
    // and a marker range of {0, 4}.
    if (q + 1 >= end || (text[q] != u'.' && text[q] != u')') || text[q + 1] != u' ')
        return std::nullopt;
    marker.kind = ListMarker::Kind::ordered;
    marker.markerRange = {p, q + 2 - p};
    // Digits too large for the number leave it absent, yet the line still counts as a list item.
    marker.number = decimal(QStringView(text).sliced(p, q - p));
    marker.contentStart = q + 2;
    return marker;
}

} // namespace bw::ListMarkerParser
