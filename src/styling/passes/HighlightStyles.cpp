/*
 * Turns each highlight run of the pass's scope into a background colour and a delimiter record.
 * The search is given the code ranges recorded so far and the styler's threads of this pass, so
 * both must be filled in before apply is called.
 */
#include "styling/passes/HighlightStyles.h"

#include "document/HighlightColour.h"
#include "document/HighlightRuns.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"
#include "text/SortedRanges.h"

namespace bw::HighlightStyles {

namespace {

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
    attributes.backgroundColor = run.theme().highlightColorFor(marker->colour);
    run.storage.addAttributes(
        attributes, {content.location + marker->markerLength, content.length - marker->markerLength});
    // The circle counts as part of the opening delimiter: a marker of 2 characters gives an
    // opening of 4, so it is recorded together with the "==" before it.
    run.result.recordDelimiters(full, marker->markerLength + 2, 2);
}

} // namespace

void apply(StylingRun& run)
{
    const auto runs = MarkdownExtensions::highlightRuns(run.text(), run.scope,
        SortedRanges(run.result.codeRanges.toVector()), SortedRanges(run.styler.threadsThisPass));
    for (const MarkdownExtensions::HighlightRun& highlight : runs) {
        if (highlight.full.max() <= run.storage.length())
            styleHighlight(run, highlight.full, highlight.content);
    }
}

} // namespace bw::HighlightStyles
