/*
 * Walks the scope line by line, asks the link detector for the links in each line and gives the
 * accepted ones a target, the link colour and an underline. It reads the code ranges and link
 * attributes already recorded, so it has to run after the passes that set them.
 */
#include "styling/passes/AutolinkStyles.h"

#include "styling/LinkDetector.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

namespace bw::AutolinkStyles {

namespace {

bool isWebAddress(QStringView address)
{
    return address.contains(u"://") || address.startsWith(u"www.", Qt::CaseInsensitive);
}

void styleLinks(StylingRun& run, TextRange line)
{
    const QString& text = run.text();
    for (const LinkDetector::Link& link : LinkDetector::links(text, line)) {
        const TextRange range = link.range;
        if (range.max() > run.storage.length() || !isWebAddress(QStringView(text).mid(range.location, range.length))
            || run.result.overlapsCode(range) || run.storage.attributesAt(range.location).link)
            continue;
        TextAttributes attributes;
        attributes.link = link.url.toString(QUrl::FullyEncoded);
        attributes.foregroundColor = run.theme().linkColor;
        attributes.underlineStyle = LineStyle::single;
        run.storage.addAttributes(attributes, range);
    }
}

} // namespace

void apply(StylingRun& run)
{
    const QString& text = run.text();
    qsizetype position = run.scope.location;
    while (position < run.scope.max()) {
        const TextRange line = LineRule::lineRange(text, {position, 0}).intersection(run.scope);
        if (!line.isEmpty())
            styleLinks(run, line);
        // Moves on by at least one character, so an empty line range cannot stall the loop.
        position = std::max(line.max(), position + 1);
    }
}

} // namespace bw::AutolinkStyles
