/*
 * Turns wiki links into styled links with their markup recorded as delimiters. apply leaves early
 * if the scope holds no opening brackets, then searches each block of the pass, handing over the
 * code ranges that meet it. It reads those ranges from the result, so code must have been styled
 * before.
 */
#include "styling/passes/WikiLinkStyles.h"

#include "document/WikiLinks.h"
#include "document/markdown/BlockRange.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"
#include "text/SortedRanges.h"

namespace bw::WikiLinkStyles {

namespace {

TextRange shownPart(const WikiLinks::Link& link)
{
    if (link.alias)
        return *link.alias;
    if (link.heading)
        return {link.target.location, link.heading->max() - link.target.location};
    return link.target;
}

void styleLink(StylingRun& run, const WikiLinks::Link& link)
{
    // The address comes from the target alone; without one the link stays plain text.
    const std::optional<QString> url = WikiLinks::url(run.text().mid(link.target.location, link.target.length));
    if (!url)
        return;
    const TextRange shown = shownPart(link);
    TextAttributes attributes;
    attributes.link = *url;
    attributes.foregroundColor = run.theme().linkColor;
    attributes.underlineStyle = LineStyle::single;
    run.storage.addAttributes(attributes, shown);
    // Everything around the shown part counts as delimiter: [[Page|x]] gives 7 before and 2 after.
    run.result.recordDelimiters(link.full, shown.location - link.full.location, link.full.max() - shown.max());
}

} // namespace

void apply(StylingRun& run)
{
    if (!run.scopeContains(u"[["))
        return;
    const SortedRanges code(run.result.codeRanges.toVector());
    for (const BlockRange* block : run.passBlocks()) {
        const TextRange range = block->utf16Range;
        for (const WikiLinks::Link& link : WikiLinks::links(run.text(), range, code.meeting(range)))
            styleLink(run, link);
    }
}

} // namespace bw::WikiLinkStyles
