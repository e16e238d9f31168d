/*
 * Moves a caret by asking a TextLayout about lines and rectangles, and by scanning the plain
 * string for words. At a soft wrap one position ends a line and starts the next, so a caret's
 * upstream flag picks the earlier line; normalized clears the flag wherever no wrap exists, and
 * every caret that may carry it passes through there. Vertical moves find the current line with
 * lineOf, step to a neighbour with height, and let onLine turn the goal x into a position. Nothing
 * is kept between calls.
 */
#include "layout/TextNavigation.h"

#include "text/LineRule.h"

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace bw::TextNavigation {

namespace {

// In points; a used height of exactly this much still counts as zero.
constexpr qreal kZeroHeight = 0.05;

bool hasHeight(const TextLayout::LineFragment& line)
{
    return line.usedRect.height() > kZeroHeight;
}

// The line's last caret position: before a terminator, at the next line's start after a wrap.
qsizetype lastPosition(const TextLayout& layout, const TextLayout::LineFragment& line)
{
    const QString& text = layout.text()->string();
    qsizetype end = line.characters.max();
    if (end > line.characters.location && LineRule::isLineTerminator(text[end - 1])) {
        --end;
        // Steps over both halves of a CR LF pair: for "hello\r\n" at 10, max is 17 and end goes to
        // 16, then 15. The location checks keep end from passing the line's start, which the clamp
        // in onLine relies on.
        if (end > line.characters.location && text[end] == u'\n' && text[end - 1] == u'\r')
            --end;
    }
    return end;
}

TextCaret onLine(const TextLayout& layout, const TextLayout::LineFragment& line, qreal x)
{
    const qsizetype position = layout.caretPositionAt(QPointF(x, line.usedRect.center().y()));
    const qsizetype clamped = std::clamp(position, line.characters.location, lastPosition(layout, line));
    // Reaching max means the line has no terminator, so the caret stays at its right end instead
    // of jumping to the next line's start.
    return normalized(layout, {clamped, clamped == line.characters.max() && clamped > line.characters.location});
}

// A paragraph of the text, for the desktop's word rules.
struct Paragraph {
    // Must stay declared before layout, whose initializer reads it.
    LineRule::Bounds bounds;
    QTextLayout layout;

    Paragraph(const QString& text, qsizetype position)
        : bounds(LineRule::paragraphBounds(text, {position, 0}))
        , layout(text.mid(bounds.start, bounds.contentsEnd - bounds.start))
    {
    }
};

} // namespace

bool isSoftWrap(const TextLayout& layout, qsizetype position)
{
    const QString& text = layout.text()->string();
    // The start of a paragraph also starts a line, but is no wrap.
    if (position <= 0 || position >= text.size() || LineRule::isLineTerminator(text[position - 1]))
        return false;
    return layout.lineFragment(position).characters.location == position;
}

TextCaret normalized(const TextLayout& layout, TextCaret caret)
{
    caret.position = std::clamp<qsizetype>(caret.position, 0, layout.text()->length());
    caret.upstream = caret.upstream && isSoftWrap(layout, caret.position);
    return caret;
}

TextLayout::LineFragment lineOf(const TextLayout& layout, TextCaret caret)
{
    caret = normalized(layout, caret);
    return layout.lineFragment(caret.upstream ? caret.position - 1 : caret.position);
}

QRectF caretRect(const TextLayout& layout, TextCaret caret, qreal width)
{
    caret = normalized(layout, caret);
    if (!caret.upstream)
        return layout.caretRect(caret.position, width);
    const QRectF before = layout.caretRect(caret.position - 1, width);
    // The layout's own rectangle for a wrap position is on the next line, so x comes from the
    // previous glyph's right edge.
    return QRectF(layout.glyphRect(caret.position - 1).right(), before.top(), width, before.height());
}

qreal caretX(const TextLayout& layout, TextCaret caret)
{
    return caretRect(layout, caret).left();
}

TextCaret lineStart(const TextLayout& layout, TextCaret caret)
{
    return {lineOf(layout, caret).characters.location, false};
}

TextCaret lineEnd(const TextLayout& layout, TextCaret caret)
{
    const qsizetype end = lastPosition(layout, lineOf(layout, caret));
    return normalized(layout, {end, true});
}

TextCaret lineBelow(const TextLayout& layout, TextCaret caret, qreal goalX)
{
    const qsizetype length = layout.text()->length();
    TextLayout::LineFragment line = lineOf(layout, caret);
    do {
        if (line.characters.max() >= length)
            return {length, false};
        line = layout.lineFragment(line.characters.max());
    } while (!hasHeight(line));
    return onLine(layout, line, goalX);
}

TextCaret lineAbove(const TextLayout& layout, TextCaret caret, qreal goalX)
{
    TextLayout::LineFragment line = lineOf(layout, caret);
    do {
        if (line.characters.location == 0)
            return {0, false};
        // The character before the line's start belongs to the line above.
        line = layout.lineFragment(line.characters.location - 1);
    } while (!hasHeight(line));
    return onLine(layout, line, goalX);
}

TextCaret caretAt(const TextLayout& layout, QPointF point)
{
    const qsizetype position = layout.caretPositionAt(point);
    const TextLayout::LineFragment line
        = layout.lineFragment(std::max<qsizetype>(std::min(position, layout.text()->length()) - 1, 0));
    // A click past a wrapped line's end and one at the next line's start can both give position
    // 10; only the point's y tells them apart.
    const bool endOfWrapped = position == line.characters.max() && line.rect.top() <= point.y()
        && point.y() < line.rect.bottom();
    return normalized(layout, {position, endOfWrapped});
}

qsizetype nextWord(const QString& text, qsizetype position)
{
    const Paragraph paragraph(text, position);
    // Leaving a paragraph is a stop of its own: in "ab\ncd" the moves from 0 go to 2, 3 and 5.
    if (position >= paragraph.bounds.contentsEnd)
        return std::min(paragraph.bounds.end, text.size());
    return paragraph.bounds.start
        + paragraph.layout.nextCursorPosition(int(position - paragraph.bounds.start), QTextLayout::SkipWords);
}

qsizetype previousWord(const QString& text, qsizetype position)
{
    const Paragraph paragraph(text, position);
    if (position <= paragraph.bounds.start)
        return position == 0 ? 0 : LineRule::paragraphBounds(text, {position - 1, 0}).contentsEnd;
    return paragraph.bounds.start
        + paragraph.layout.previousCursorPosition(int(position - paragraph.bounds.start), QTextLayout::SkipWords);
}

TextRange wordAt(const QString& text, qsizetype position)
{
    const LineRule::Bounds bounds = LineRule::paragraphBounds(text, {position, 0});
    const QString content = text.mid(bounds.start, bounds.contentsEnd - bounds.start);
    if (content.isEmpty())
        return {position, 0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, content);
    // A position at the paragraph's end takes its last run: in "one two", 7 becomes offset 6 and
    // gives start 4, length 3.
    const qsizetype offset = std::clamp<qsizetype>(position - bounds.start, 0, content.size() - 1);
    finder.setPosition(offset);
    qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
    // Finding the start may have moved the finder, so the search for the end begins again from
    // offset.
    finder.setPosition(offset);
    const qsizetype end = finder.toNextBoundary();
    start = std::max<qsizetype>(start, 0);
    return {bounds.start + start, (end < 0 ? content.size() : end) - start};
}

} // namespace bw::TextNavigation
