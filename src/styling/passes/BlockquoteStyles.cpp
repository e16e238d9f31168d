/*
 * Styles a quote in layers: the base colour and indent go over the whole block, then each line is
 * read for its markers, which set its level, deepen its indent and are hidden. Inline styles
 * follow, and last the quote becomes a callout or, failing that, gets its bars from the levels
 * collected on the way. The order matters because later attributes replace earlier ones. Hidden
 * ranges, callouts and bars are added to the run's result, while the storage receives only
 * attributes.
 */
#include "styling/passes/BlockquoteStyles.h"

#include "document/markdown/BlockRange.h"
#include "document/markdown/MarkdownExtensions.h"
#include "platform/Font.h"
#include "rendering/CalloutDrawing.h"
#include "styling/LineHelpers.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/passes/InlineStyles.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <algorithm>

namespace bw::BlockquoteStyles {

namespace {

struct QuoteLine {
    TextRange range;
    int level = 1;
};

ParagraphStyle quoteStyle(const MarkdownTheme& theme, int level)
{
    ParagraphStyle style;
    style.lineSpacing = theme.lineSpacing;
    // Both indents are equal, so wrapped lines align with the first one; an indent of 20 puts
    // level 2 at 40.
    style.headIndent = style.firstLineHeadIndent = theme.blockquoteIndent * level;
    style.paragraphSpacingBefore = std::max<qreal>(theme.paragraphSpacing, 0);
    style.minimumLineHeight = style.maximumLineHeight = Font::lineHeight(theme.bodyFont);
    return style;
}

void setParagraphStyle(AttributedText& storage, const ParagraphStyle& style, TextRange range)
{
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    storage.addAttributes(attributes, range);
}

struct Markers {
    int count = 0;
    qsizetype length = 0;
};

// The ">" markers opening a line: each may follow up to three spaces and takes one space after it.
// Markers past the deepest nesting stay visible as text.
Markers readMarkers(QStringView line)
{
    // For "> > text" the first marker takes characters 0 and 1 and the second 2 and 3, giving a
    // count of 2 and a length of 4. Four spaces before a ">" stop the reading.
    Markers markers;
    qsizetype position = 0;
    while (markers.count < StylingRun::deepestNesting) {
        qsizetype next = position;
        while (next < line.size() && next - position < 3 && line[next] == u' ')
            ++next;
        if (next >= line.size() || line[next] != u'>')
            break;
        position = next + 1;
        if (position < line.size() && line[position] == u' ')
            ++position;
        ++markers.count;
    }
    // Spaces skipped in search of a marker that did not come are not counted, so they stay
    // visible.
    markers.length = position;
    return markers;
}

// Turns the quote into a callout when its first line is a callout header; answers whether it did.
bool applyCallout(StylingRun& run, TextRange range)
{
    const QString& text = run.text();
    TextRange header = LineRule::lineRange(text, {range.location, 0});
    const qsizetype headerEnd = header.max();
    if (header.length > 0 && text[header.max() - 1] == u'\n')
        --header.length;
    // The line may reach past the quote, so the header is cut to the block before matching.
    header = header.intersection(range);
    const auto match = MarkdownExtensions::calloutPattern().firstMatch(text, header);
    if (!match)
        return false;

    const TextRange mark = match->range(1);
    const TextRange type = match->range(2);
    const TextRange title = match->range(3);
    // Steps over the bracket that closes the type: in "> [!note]- Title" the type ends at 8, the
    // bracket's place, and the sign is at 9.
    const qsizetype sign = type.max() + 1;
    const bool folded = sign < text.size() && text[sign] == u'-';
    const auto tint = MarkdownExtensions::calloutTint(QStringView(text).mid(type.location, type.length));
    const MarkdownTheme& theme = run.theme();

    TextRange box = range;
    if (box.length > 0 && text[box.max() - 1] == u'\n')
        --box.length;
    run.result.callouts.push_back({box, tint, folded, std::nullopt});

    // A folded callout with nothing below its header has no body to hide.
    if (folded && headerEnd < range.max()) {
        const TextRange body{headerEnd, range.max() - headerEnd};
        run.result.hiddenRanges.push_back(body);
        setParagraphStyle(run.storage, LineHelpers::collapsedLineStyle(), body);
        // Looks up the line from the last character inside the range, since the range's end may
        // already belong to the next line.
        const TextRange lastLine = LineRule::lineRange(text, {std::max(range.max() - 1, range.location), 0});
        ParagraphStyle closing = LineHelpers::collapsedLineStyle();
        closing.paragraphSpacing = theme.paragraphSpacing;
        // Set after the collapse of the whole body, so that the last line gets back the spacing
        // that separates the callout from the next block.
        setParagraphStyle(run.storage, closing, body.intersection(lastLine));
    }

    // Without a title the type word itself serves as one.
    const TextRange titleRange = title.isEmpty() ? type : title;
    InlineStyles::addEmphasis(run.storage, theme, titleRange, true, false);
    TextAttributes coloured;
    coloured.foregroundColor = CalloutDrawing::colour(tint, theme.prefersDarkAppearance);
    run.storage.addAttributes(coloured, titleRange);

    if (!title.isEmpty()) {
        run.result.hiddenRanges.push_back(mark);
    } else {
        // Hides the mark's first two characters and all of it after the type, so that the type
        // word stays visible.
        run.result.hiddenRanges.push_back({mark.location, 2});
        run.result.hiddenRanges.push_back({type.max(), mark.max() - type.max()});
    }
    return true;
}

// One grey bar per nesting level over each run of lines at that level or deeper.
void addQuoteBars(StylingRun& run, const std::vector<QuoteLine>& lines)
{
    int top = 1;
    for (const QuoteLine& line : lines)
        top = std::max(top, line.level);
    // Lines at levels 1, 2, 1 give one bar over all three lines and a second, one indent further
    // in, over the middle line alone.
    for (int level = 1; level <= top; ++level) {
        TextRange bar = TextRange::invalid();
        const auto close = [&] {
            if (bar.isFound() && !bar.isEmpty())
                run.result.callouts.push_back({bar, MarkdownExtensions::CalloutTint::gray, false,
                    run.theme().blockquoteIndent * (level - 1) + 4});
            bar = TextRange::invalid();
        };
        for (const QuoteLine& line : lines) {
            // The union also takes in the newline between two lines, which the line ranges leave
            // out, so the bar has no breaks.
            if (line.level >= level)
                bar = bar.isFound() ? bar.unionWith(line.range) : line.range;
            else
                close();
        }
        // A bar that reaches the last line has no shallower line after it to close it.
        close();
    }
}

} // namespace

void apply(StylingRun& run, const BlockRange& block)
{
    const QString& text = run.text();
    const TextRange range = block.utf16Range;
    const MarkdownTheme& theme = run.theme();

    TextAttributes quote;
    quote.foregroundColor = theme.blockquoteColor;
    quote.paragraphStyle = quoteStyle(theme, 1);
    run.storage.addAttributes(quote, range);

    std::vector<QuoteLine> lines;
    // Kept from line to line: a line without markers continues at the level of the one before it,
    // so "b" after ">> a" has level 2.
    int level = 1;
    qsizetype offset = 0;
    for (const QStringView line : QStringView(text).mid(range.location, range.length).split(u'\n')) {
        const qsizetype start = range.location + offset;
        const qsizetype remaining = range.length - offset;
        const qsizetype n = line.size();
        const Markers markers = readMarkers(line);
        if (markers.count >= 1)
            level = markers.count;
        // The empty piece after a closing newline, and other empty lines, add no entry.
        if (n > 0 && offset < range.length)
            lines.push_back({{start, std::min(remaining, n)}, level});
        // Level 1 already has its style from the whole block. The extra character covers the
        // newline, and the minimum keeps the range inside the block.
        if (level > 1 && remaining >= 1)
            setParagraphStyle(run.storage, quoteStyle(theme, level), {start, std::min(remaining, n + 1)});
        if (markers.length >= 1)
            run.result.hiddenRanges.push_back({start, markers.length});
        // Splitting drops the newline, so it is added back to keep offsets in step with the text.
        offset += n + 1;
    }

    // Reads the block's markup without a check, so the block must carry it. It runs before the
    // callout step, whose title colour then goes on top.
    InlineStyles::apply(run, *block.markup);

    if (!applyCallout(run, range))
        addQuoteBars(run, lines);
}

} // namespace bw::BlockquoteStyles
