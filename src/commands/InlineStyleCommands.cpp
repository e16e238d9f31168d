#include "commands/InlineStyleCommands.h"

#include "commands/CommandText.h"
#include "commands/StyleSpanFinder.h"
#include "document/HighlightColour.h"
#include "document/HighlightRuns.h"
#include "document/markdown/LineIndex.h"
#include "document/markdown/MarkdownParser.h"
#include "text/LineRule.h"

#include <algorithm>

namespace bw::MarkdownCommands {

namespace {

std::optional<StyleSpan> enclosingSpan(
    InlineStyle style, const QString& text, TextRange selection, const MarkdownDocument* parsed)
{
    if (style == InlineStyle::highlight)
        return highlightSpan(text, selection);
    if (parsed)
        return StyleSpanFinder::overBlocks(*parsed, text, selection).foundFor(style);
    StyleSpanFinder finder{selection, LineIndex(text), text, 0, {}, {}};
    finder.visit(*MarkdownParser::parse(text));
    return finder.foundFor(style);
}

// Markers inside the selection itself: "**word**" selected loses them. Italic leaves a selected
// bold pair alone.
bool selectionHoldsMarkers(InlineStyle style, QStringView selected)
{
    const QString m = marker(style);
    if (selected.size() < 2 * m.size() || !selected.startsWith(m) || !selected.endsWith(m))
        return false;
    return style != InlineStyle::italic || !(selected.startsWith(u"**") && selected.endsWith(u"**"));
}

ProposedChange removingRun(const QString& text, const StyleSpan& span, qsizetype opening, TextRange selection)
{
    const qsizetype inner = span.open + opening;
    const QString replacement = text.mid(inner, span.close - inner);
    return ProposedChange::replacing({span.open, span.close + span.markerLength - span.open}, replacement,
        TextRange{std::max(span.open, selection.location - opening),
            std::min<qsizetype>(replacement.size(), selection.length)});
}

// Only the selected part loses the style; white space at the cuts moves outside the markers so
// that each piece left still parses as styled.
ProposedChange splittingRun(const QString& text, const StyleSpan& span, qsizetype opening, TextRange selection)
{
    const QString m = text.mid(span.open, span.markerLength);
    const QString prefix = text.mid(span.open + span.markerLength, opening - span.markerLength);
    const qsizetype inner = span.open + opening;
    const QString before = text.mid(inner, std::max<qsizetype>(0, selection.location - inner));
    const QString after = text.mid(selection.max(), span.close - selection.max());
    const qsizetype beforeSpace = CommandText::trailingWhitespace(before);
    const qsizetype afterSpace = CommandText::leadingWhitespace(after);
    const QString b1 = before.chopped(beforeSpace);
    const QString a1 = after.sliced(afterSpace);
    const QString left = b1.isEmpty() ? QString() : m + prefix + b1 + m;
    const QString right = a1.isEmpty() ? QString() : m + prefix + a1 + m;
    const QString b2 = before.last(beforeSpace);
    const QString replacement = left + b2 + text.mid(selection.location, selection.length) + after.first(afterSpace) + right;
    return ProposedChange::replacing({span.open, span.close + span.markerLength - span.open}, replacement,
        TextRange{span.open + left.size() + b2.size(), selection.length});
}

// White space at either end of a selection stays outside the markers: a word picked with
// Ctrl+Shift+Right takes the space after it, and "**word **" is no emphasis. A selection of white
// space alone is kept as it is.
TextRange withoutOuterSpace(const QString& text, TextRange selection)
{
    qsizetype start = selection.location;
    qsizetype end = selection.max();
    while (start < end && text[start].isSpace())
        ++start;
    while (end > start && text[end - 1].isSpace())
        --end;
    return start == end ? selection : TextRange{start, end - start};
}

} // namespace

ProposedChange toggleInline(InlineStyle style, const QString& text, TextRange selection, const MarkdownDocument* parsed)
{
    selection = withoutOuterSpace(text, CommandText::snapped(text, selection));
    const QString m = marker(style);
    const QStringView selected = CommandText::slice(text, selection);
    if (selectionHoldsMarkers(style, selected)) {
        const QString inner = selected.sliced(m.size(), selected.size() - 2 * m.size()).toString();
        return ProposedChange::replacing(selection, inner, TextRange{selection.location, inner.size()});
    }
    const std::optional<StyleSpan> span = enclosingSpan(style, text, selection, parsed);
    if (!span) {
        return ProposedChange::replacing(
            selection, m + selected.toString() + m, TextRange{selection.location + m.size(), selection.length});
    }
    const qsizetype opening = style == InlineStyle::highlight ? span->textStart - span->open : span->markerLength;
    if (span->textStart >= selection.location && span->textEnd <= selection.max())
        return removingRun(text, *span, opening, selection);
    return splittingRun(text, *span, opening, selection);
}

std::optional<StyleSpan> highlightSpan(
    const QString& text, TextRange selection, const std::optional<std::vector<TextRange>>& code)
{
    selection = selection.clampedTo(text.size());
    // A run never holds a line break: a selection past its first line lies in none, and the
    // paragraphs around it (all of them, after select all) need no reading.
    if (selection.max() > LineRule::lineBounds(text, {selection.location, 0}).contentsEnd)
        return std::nullopt;
    for (const MarkdownExtensions::HighlightRun& run : MarkdownExtensions::highlightRuns(text, selection, code)) {
        if (run.content.location <= selection.location && selection.max() <= run.close()) {
            const auto colour = MarkdownExtensions::leadingHighlight(CommandText::slice(text, run.content));
            const qsizetype prefix = colour ? colour->markerLength : 0;
            return StyleSpan{run.full.location, run.close(), run.content.location + prefix, run.close(), 2};
        }
    }
    return std::nullopt;
}

} // namespace bw::MarkdownCommands
