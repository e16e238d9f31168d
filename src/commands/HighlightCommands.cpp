/*
 * Reads and sets the colour of a highlight run, working from the span that highlightSpan finds
 * around the selection. highlight has three outcomes: with no span it wraps the selection, for a
 * caret or a fully covered run it swaps just the colour marker, and for a part of a run it
 * rewrites the whole run as up to three. Each outcome also works out where the selection lands
 * after the edit.
 */
#include "commands/HighlightCommands.h"

#include "commands/CommandText.h"
#include "commands/InlineStyleCommands.h"

#include <algorithm>

namespace bw::MarkdownCommands {

using MarkdownExtensions::HighlightColour;

std::optional<HighlightColour> highlightColour(const QString& text, TextRange selection)
{
    const auto span = highlightSpan(text, selection);
    if (!span)
        return std::nullopt;
    const auto leading = MarkdownExtensions::leadingHighlight(
        QStringView(text).sliced(span->open + 2, span->close - span->open - 2));
    return leading ? leading->colour : HighlightColour::yellow;
}

ProposedChange highlight(HighlightColour colour, const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    const QString k = MarkdownExtensions::marker(colour);
    const QString pair = QStringLiteral("==");
    const auto span = highlightSpan(text, selection);
    if (!span) {
        return ProposedChange::replacing(selection, pair + k + CommandText::slice(text, selection).toString() + pair,
            TextRange{selection.location + 2 + k.size(), selection.length});
    }
    const qsizetype prefixStart = span->open + 2;
    // The length of the colour marker already in the run, 0 when there is none.
    const qsizetype q = span->textStart - prefixStart;
    const qsizetype from = std::max(selection.location, span->textStart);
    const qsizetype to = std::min(selection.max(), span->close);
    const bool wholeRun = selection.location <= span->textStart && selection.max() >= span->close;
    // to <= from with a selection that isn't empty means it lies wholly within the old colour
    // marker, so there is no text to split off.
    if (selection.isEmpty() || to <= from || wholeRun) {
        // A position in the text shifts by the difference in marker length: from no marker to one
        // of 2 units, a caret at 10 goes to 12. A position ahead of the text moves to just after
        // the new marker.
        const qsizetype location = selection.location < span->textStart ? prefixStart + k.size()
                                                                         : selection.location + k.size() - q;
        return ProposedChange::replacing({prefixStart, q}, k, TextRange{location, selection.length});
    }
    const QString oldPrefix = text.mid(prefixStart, q);
    const QString before = text.mid(span->textStart, from - span->textStart);
    const QString middle = text.mid(from, to - from);
    const QString after = text.mid(to, span->close - to);
    // The outer pieces repeat the old marker to keep their colour, and an empty piece is left out
    // so no bare "====" is written. With b selected in "==abc==" and k as "K", the result is
    // "==a====Kb====c==".
    const QString left = before.isEmpty() ? QString() : pair + oldPrefix + before + pair;
    const QString right = after.isEmpty() ? QString() : pair + oldPrefix + after + pair;
    return ProposedChange::replacing({span->open, span->close + 2 - span->open},
        left + pair + k + middle + pair + right, TextRange{span->open + left.size() + 2 + k.size(), middle.size()});
}

} // namespace bw::MarkdownCommands
