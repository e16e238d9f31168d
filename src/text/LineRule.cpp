/*
 * Finds line and paragraph edges by scanning outward from a range: back to the unit after the
 * previous terminator, forward to the next one. The rule is a template argument, so lines and
 * paragraphs share the scans and differ only in U+2028. Both directions first step off an index
 * between CR and LF, which keeps the pair a single terminator.
 */
#include "text/LineRule.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace bw::LineRule {

namespace {

constexpr char16_t lineFeed = u'\n';
constexpr char16_t carriageReturn = u'\r';
constexpr char16_t nextLine = 0x0085;
constexpr char16_t lineSeparator = 0x2028;
constexpr char16_t paragraphSeparator = 0x2029;

constexpr bool terminatesParagraph(char16_t u)
{
    return u == lineFeed || u == carriageReturn || u == nextLine || u == paragraphSeparator;
}

constexpr bool terminatesLine(char16_t u)
{
    return terminatesParagraph(u) || u == lineSeparator;
}

bool isCrLfAt(QStringView text, qsizetype index)
{
    return index >= 0 && index + 1 < text.size() && text[index] == carriageReturn && text[index + 1] == lineFeed;
}

template <bool (*terminates)(char16_t)> qsizetype startOfLineAt(QStringView text, qsizetype index)
{
    // An index between CR and LF is inside the terminator of the line the CR ends.
    if (isCrLfAt(text, index - 1))
        --index;
    const QChar* units = text.data();
    while (index > 0 && !terminates(units[index - 1].unicode()))
        --index;
    return index;
}

// The first terminator at or after index, or size. Eight units are tested at a time where the
// processor can, which matters when a long text is split into paragraphs in one go.
template <bool (*terminates)(char16_t)> qsizetype nextTerminator(const QChar* units, qsizetype index, qsizetype size)
{
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(short(lineFeed));
    const __m128i cr = _mm_set1_epi16(short(carriageReturn));
    const __m128i nel = _mm_set1_epi16(short(nextLine));
    const __m128i ps = _mm_set1_epi16(short(paragraphSeparator));
    // The line rule's one more terminator; the paragraph rule tests U+2029 twice instead.
    const __m128i ls = _mm_set1_epi16(short(terminates(lineSeparator) ? lineSeparator : paragraphSeparator));
    // Only full blocks of eight are loaded, so no read passes the end; a shorter remainder goes to
    // the loop below.
    while (size - index >= 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + index));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, lf), _mm_cmpeq_epi16(chunk, cr)),
            _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(chunk, nel), _mm_cmpeq_epi16(chunk, ps)), _mm_cmpeq_epi16(chunk, ls)));
        // A hit only says that the block holds a terminator; the unit loop then finds which one it
        // is.
        if (_mm_movemask_epi8(hits) != 0)
            break;
        index += 8;
    }
#endif
    while (index < size && !terminates(units[index].unicode()))
        ++index;
    return index;
}

template <bool (*terminates)(char16_t)> Bounds boundsOf(QStringView text, TextRange range)
{
    Q_ASSERT_X(range.clampedTo(text.size()) == range, "LineRule", "range outside the text");
    range = range.clampedTo(text.size());

    Bounds bounds;
    bounds.start = startOfLineAt<terminates>(text, range.location);

    // The last unit decides, not the position after it: {0, 2} in "a\nb" ends on the LF, so the
    // line of b stays out.
    qsizetype index = range.isEmpty() ? range.location : range.max() - 1;
    // Starting on the LF of a pair, the scan would stop there and count the CR as contents. In
    // "a\r\nb", index 2 becomes 1, giving contentsEnd 1 and end 3.
    if (index < text.size() && text[index] == lineFeed && isCrLfAt(text, index - 1))
        --index;
    const qsizetype size = text.size();
    index = nextTerminator<terminates>(text.data(), index, size);
    bounds.contentsEnd = index;
    // With no terminator before the end of the text, end equals contentsEnd, which lines() takes
    // as its stop.
    bounds.end = index == size ? index : index + (isCrLfAt(text, index) ? 2 : 1);
    return bounds;
}

} // namespace

bool isLineTerminator(QChar c)
{
    return terminatesLine(c.unicode());
}

bool isParagraphTerminator(QChar c)
{
    return terminatesParagraph(c.unicode());
}

Bounds lineBounds(QStringView text, TextRange range)
{
    return boundsOf<terminatesLine>(text, range);
}

Bounds paragraphBounds(QStringView text, TextRange range)
{
    return boundsOf<terminatesParagraph>(text, range);
}

TextRange lineRange(QStringView text, TextRange range)
{
    return lineBounds(text, range).range();
}

TextRange paragraphRange(QStringView text, TextRange range)
{
    return paragraphBounds(text, range).range();
}

std::vector<Bounds> lines(QStringView text)
{
    std::vector<Bounds> result;
    qsizetype position = 0;
    while (true) {
        const Bounds line = lineBounds(text, {position, 0});
        result.push_back(line);
        // Equal ends mean no terminator was left. For "a\n" the first line ends at 2, and the
        // empty line at 2 stops the loop.
        if (line.end == line.contentsEnd)
            break;
        position = line.end;
    }
    return result;
}

} // namespace bw::LineRule
