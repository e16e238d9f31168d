/*
 * Styles footnote references, inline notes and definitions: the label or note is raised, shrunk
 * and coloured, and the marks around it are recorded as delimiters. The text to search is the
 * pass's blocks plus lines that belong to no block, and footnotes inside code are left out through
 * the result's code ranges, which must be filled first. The raised size is worked out from the
 * font already in the storage, so passes that set fonts belong before this one.
 */
#include "styling/passes/FootnoteStyles.h"

#include "document/Footnotes.h"
#include "document/markdown/BlockList.h"
#include "document/markdown/MarkdownDocument.h"
#include "platform/Font.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"
#include "text/SortedRanges.h"

#include <algorithm>
#include <cmath>

namespace bw::FootnoteStyles {

namespace {

using MarkdownExtensions::Footnote;

bool overlapsAnyBlock(const BlockList& blocks, TextRange line)
{
    // The first block ending after the line's start is the only one to test: earlier ones end at
    // or before that point, later ones begin further on.
    const auto first = std::upper_bound(blocks.begin(), blocks.end(), line.location,
        [](qsizetype location, const BlockRange& block) { return location < block.utf16Range.max(); });
    return first != blocks.end() && first->utf16Range.intersects(line);
}

// Lines starting "[^" that belong to no block: definitions the parser read as link reference
// definitions, which make no block.
void addOrphanDefinitionLines(const StylingRun& run, std::vector<TextRange>& ranges)
{
    const QString& text = run.text();
    const BlockList& blocks = run.document.blockRanges();
    qsizetype position = run.scope.location;
    while (position < run.scope.max()) {
        const LineRule::Bounds bounds = LineRule::lineBounds(text, {position, 0});
        const TextRange line = bounds.contentsRange().intersection(run.scope);
        // Four characters are the least a label can take, as in "[^a]". The line is checked
        // against the document's blocks, not just the pass's, so one in a block the pass skips is
        // not taken for an orphan.
        if (line.length >= 4 && QStringView(text).mid(line.location, 2) == u"[^" && !overlapsAnyBlock(blocks, line))
            ranges.push_back(line);
        // Stops at a line that leads no further, which would otherwise loop for ever.
        if (bounds.end <= position)
            break;
        position = bounds.end;
    }
}

void raise(StylingRun& run, TextRange range, bool quieter)
{
    const MarkdownTheme& theme = run.theme();
    const std::optional<QFont>& current = run.storage.attributesAt(range.location).font;
    const QFont font = current ? *current : theme.bodyFont;
    // The font of the first character sets the size for the whole range: 16 points give
    // round(11.2) = 11, lifted by round(5.28) = 5.
    const qreal size = Font::pointSize(font);
    TextAttributes raised;
    raised.font = Font::sized(font, std::round(size * 0.7));
    raised.baselineOffset = std::round(size * 0.33);
    raised.foregroundColor = quieter ? theme.codeCommentColor : theme.linkColor;
    run.storage.addAttributes(raised, range);
}

void style(StylingRun& run, const Footnote& footnote)
{
    switch (footnote.kind) {
    case Footnote::Kind::reference: {
        raise(run, footnote.inner, false);
        TextAttributes hit;
        hit.footnote = run.text().mid(footnote.inner.location, footnote.inner.length);
        run.storage.addAttributes(hit, footnote.inner);
        run.result.recordDelimiters(footnote.full, 2, 1);
        break;
    }
    case Footnote::Kind::inlineNote:
        raise(run, footnote.inner, true);
        run.result.recordDelimiters(footnote.full, 2, 1);
        break;
    case Footnote::Kind::definition: {
        raise(run, footnote.inner, false);
        // For "[^1]: " the full range of 6 is cut to 5, so the delimiters are 2 before the label
        // and 5 - 3 = 2 after it, the "]:".
        TextRange full = footnote.full;
        // The space after the colon stays in view.
        if (run.text()[full.max() - 1] == u' ')
            --full.length;
        run.result.recordDelimiters(full, footnote.inner.location - full.location, full.max() - footnote.inner.max());
        break;
    }
    }
}

} // namespace

void apply(StylingRun& run)
{
    if (!run.scopeContains(u"[^") && !run.scopeContains(u"^["))
        return;
    std::vector<TextRange> ranges;
    for (const BlockRange* block : run.passBlocks())
        ranges.push_back(block->utf16Range);
    addOrphanDefinitionLines(run, ranges);

    const QString& text = run.text();
    const SortedRanges code(run.result.codeRanges.toVector());
    for (const TextRange range : ranges) {
        if (range.max() > run.storage.length())
            continue;
        const QStringView part = QStringView(text).mid(range.location, range.length);
        if (!part.contains(u"[^") && !part.contains(u"^["))
            continue;
        for (const Footnote& footnote : MarkdownExtensions::footnotes(text, range, code.meeting(range)))
            style(run, footnote);
    }
}

} // namespace bw::FootnoteStyles
