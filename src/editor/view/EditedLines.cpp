#include "editor/view/EditedLines.h"

#include "canvas/TextCanvas.h"
#include "layout/TextLayout.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"
#include "text/ProposedChange.h"

#include <algorithm>

namespace bw {

namespace {

// Lines past the edit that a rewrap is followed through; one reaching further repaints the rest
// of its paragraph.
constexpr int linesFollowed = 4;
// A replacement over more lines than this (a long selection typed over) repaints its paragraphs
// whole: taking its lines would lay out every paragraph it covers.
constexpr size_t linesTaken = 16;

} // namespace

EditedLines::Line EditedLines::lineAt(const TextCanvas& canvas, qsizetype index)
{
    const TextLayout::LineFragment fragment = canvas.layout().lineFragment(index);
    const QRectF rect = fragment.rect.translated(canvas.textContainerOrigin());
    return {fragment.characters, rect.top(), rect.bottom()};
}

std::optional<EditedLines::Line> EditedLines::nextLine(
    const TextCanvas& canvas, const Line& line, qsizetype paragraphEnd)
{
    const qsizetype next = line.characters.max();
    if (line.characters.isEmpty() || next >= paragraphEnd || next >= canvas.layout().text()->length())
        return std::nullopt;
    return lineAt(canvas, next);
}

EditedLines EditedLines::around(const TextCanvas& canvas, TextRange range)
{
    EditedLines taken;
    const QString& text = canvas.layout().text()->string();
    range = range.clampedTo(text.size());
    const qsizetype paragraphStart = LineRule::paragraphBounds(text, {range.location, 0}).start;
    const qsizetype paragraphEnd = LineRule::paragraphBounds(text, {range.max(), 0}).end;
    std::optional<Line> line = lineAt(canvas, range.location);
    // A word may move up to the line before.
    if (line->characters.location > paragraphStart)
        line = lineAt(canvas, line->characters.location - 1);
    int pastRange = 0;
    while (line && pastRange <= linesFollowed) {
        if (taken.m_lines.size() == linesTaken)
            return {};
        taken.m_lines.push_back(*line);
        if (line->characters.location > range.max())
            ++pastRange;
        line = nextLine(canvas, *line, paragraphEnd);
    }
    taken.m_reachesParagraphEnd = !line;
    return taken;
}

std::optional<EditedLines::Span> EditedLines::changedBy(
    const TextCanvas& canvas, const TextReplacement& made, const std::vector<TextRange>& redrawn) const
{
    const qsizetype start = made.range.location;
    const qsizetype oldEnd = made.range.max();
    const qsizetype newEnd = start + made.replacement.size();
    const qsizetype shift = newEnd - oldEnd;
    // Characters restyled outside the replacement may have changed any line.
    const bool restyledElsewhere = std::any_of(redrawn.begin(), redrawn.end(),
        [&](TextRange stretch) { return stretch.location < start || stretch.max() > newEnd; });
    if (m_lines.empty() || restyledElsewhere || start < m_lines.front().characters.location
        || oldEnd > m_lines.back().characters.max())
        return std::nullopt;

    const qsizetype paragraphEnd = LineRule::paragraphBounds(canvas.layout().text()->string(), {newEnd, 0}).end;
    // The lines before the edit that still break where they did are left as they are.
    auto old = m_lines.begin();
    std::optional<Line> line = lineAt(canvas, m_lines.front().characters.location);
    while (line && old != m_lines.end() && line->characters.max() <= start && *line == *old) {
        line = nextLine(canvas, *line, paragraphEnd);
        ++old;
    }
    if (!line)
        return std::nullopt;
    const qreal top = line->top;
    // A replacement that added many lines (a paste) repaints its paragraphs whole.
    for (size_t walked = 0; walked <= m_lines.size() + linesFollowed; ++walked) {
        const qsizetype at = line->characters.location;
        const bool breaksAsBefore = at >= newEnd && std::any_of(old, m_lines.end(), [&](const Line& was) {
            return was.characters.location >= oldEnd && was.characters.location + shift == at && was.top == line->top;
        });
        if (breaksAsBefore)
            return Span{top, line->top};
        const std::optional<Line> next = nextLine(canvas, *line, paragraphEnd);
        if (!next) {
            // The paragraph ends before its lines break as they did: down to its end, and to where
            // its old end stood.
            if (!m_reachesParagraphEnd)
                return std::nullopt;
            return Span{top, std::max(line->bottom, m_lines.back().bottom)};
        }
        // Past the lines taken nothing tells where the old ones broke.
        if (!m_reachesParagraphEnd && next->characters.location - shift > m_lines.back().characters.max())
            return std::nullopt;
        line = next;
    }
    return std::nullopt;
}

} // namespace bw
