#pragma once

#include "text/TextRange.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace bw {

class TextCanvas;
struct TextReplacement;

// The lines around the place an edit is about to change, taken before it. After the edit, the
// lines from the first whose characters or place changed down to the first that starts, past
// the edit, where an old line started and at its height are what the edit changed: every line
// from there on breaks as it did. So a key repaints its line and a line a word moved to, not its
// whole paragraph.
class EditedLines {
public:
    // Top and bottom in canvas coordinates.
    struct Span {
        qreal top = 0;
        qreal bottom = 0;
    };

    // The lines of the range's paragraphs from the one before the range's first line to a few
    // past its last.
    static EditedLines around(const TextCanvas& canvas, TextRange range);

    // The lines the replacement, made since, changed, when every redrawn stretch (in the text
    // after it) lies in what it put there; nothing when the lines taken cannot tell.
    std::optional<Span> changedBy(
        const TextCanvas& canvas, const TextReplacement& made, const std::vector<TextRange>& redrawn) const;

private:
    struct Line {
        TextRange characters;
        qreal top = 0;
        qreal bottom = 0;

        friend bool operator==(const Line&, const Line&) = default;
    };
    static Line lineAt(const TextCanvas& canvas, qsizetype index);
    // The line after the one given within the text's paragraph ending at paragraphEnd; nothing
    // after the paragraph's last.
    static std::optional<Line> nextLine(const TextCanvas& canvas, const Line& line, qsizetype paragraphEnd);

    std::vector<Line> m_lines;
    // Whether the last line taken was its paragraph's last.
    bool m_reachesParagraphEnd = false;
};

} // namespace bw
