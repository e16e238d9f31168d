/*
 * Finds pairs of "==" within the run's scope and gives the text between them a background colour.
 * apply() walks the scope from left to right, isHighlight() rejects pairs that cannot count, and
 * styleHighlight() colours the content and records the delimiters. It reads the code ranges and
 * comment threads already gathered in the run, so those must be known before apply() is called.
 */
#include "styling/HighlightStyles.h"

#include "document/HighlightColour.h"
#include "platform/AttributedText.h"
#include "platform/LineRule.h"
#include "platform/SortedRanges.h"
#include "styling/MarkdownStyler.h"
#include "styling/MarkdownTheme.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"

#include <algorithm>

namespace bw::HighlightStyles {

namespace {

bool holdsLineBreak(QStringView content)
{
    return std::any_of(content.begin(), content.end(), [](QChar c) { return LineRule::isLineTerminator(c); });
}

// Code and comment threads, which hold no highlights.
struct Excluded {
    SortedRanges code;
    SortedRanges threads;
};

bool isHighlight(const StylingRun& run, const Excluded& excluded, TextRange full, QStringView content)
{
    // An empty pair, one that spans lines or one that meets code or a thread is refused. The last
    // test keeps the attributes inside the storage.
    return !content.isEmpty() && !holdsLineBreak(content) && !excluded.code.meets(full)
        && !excluded.threads.meets(full) && full.max() <= run.storage.length();
}

void styleHighlight(StylingRun& run, TextRange full, TextRange content)
{
    TextAttributes attributes;
    const std::optional<MarkdownExtensions::LeadingHighlight> marker
        = MarkdownExtensions::leadingHighlight(QStringView(run.text()).mid(content.location, content.length));
    if (!marker) {
        attributes.backgroundColor = run.theme().highlightColor;
        run.storage.addAttributes(attributes, content);
        run.result.recordDelimiters(full, 2, 2);
        return;
    }
    // The marker counts as part of the opening delimiter. With content {10, 5} and a marker of 2,
    // the colour covers {12, 3} and the opening delimiter is 4 long.
    attributes.backgroundColor = run.theme().highlightColorFor(marker->colour);
    run.storage.addAttributes(
        attributes, {content.location + marker->markerLength, content.length - marker->markerLength});
    run.result.recordDelimiters(full, marker->markerLength + 2, 2);
}

} // namespace

void apply(StylingRun& run)
{
    const QString& text = run.text();
    const qsizetype end = run.scope.max();
    // Cut only at the end, so positions found in it are positions in the whole text.
    const QStringView scoped = QStringView(text).first(end);
    const Excluded excluded{SortedRanges(run.result.codeRanges), SortedRanges(run.styler.threadsThisPass)};
    qsizetype start = run.scope.location;
    while (start < end) {
        const qsizetype open = scoped.indexOf(u"==", start);
        if (open < 0 || open + 2 >= end)
            return;
        const qsizetype contentStart = open + 2;
        const qsizetype close = scoped.indexOf(u"==", contentStart);
        if (close < 0)
            return;
        const TextRange content{contentStart, close - contentStart};
        const TextRange full{open, close + 2 - open};
        if (!isHighlight(run, excluded, full, QStringView(text).mid(content.location, content.length))) {
            // Only the opening pair is skipped, so the closing one may open the next highlight. In
            // "====a==" the first try is empty and the second, from 2, colours "a".
            start = contentStart;
            continue;
        }
        styleHighlight(run, full, content);
        start = full.max();
    }
}

} // namespace bw::HighlightStyles
