/*
 * Walks the parsed tree below a block and lays attributes over each inline construct, recording
 * the delimiters to hide. A parent is styled before its children, so a child's font and colour
 * land on top of what the parent set. Emphasis rewrites the fonts already in the storage, while
 * code, links and images set their own attributes. The code ranges collected on the way are what
 * later passes consult to leave code alone.
 */
#include "styling/passes/InlineStyles.h"

#include "document/markdown/MarkdownNode.h"
#include "platform/Font.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <QHash>
#include <QUrl>

namespace bw::InlineStyles {

namespace {

// Asking the font database on every run would dominate a long document.
bool hasItalicFace(const QString& family)
{
    // Kept for the life of the process and keyed by family. Negative answers are stored too, so a
    // family without an italic face is also looked up only once.
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    return known[family] = Font::hasItalicFace(family);
}

// A family without an italic face stays upright: the obliqueness attribute slants it instead.
QFont converted(QFont font, bool bold, bool italic)
{
    if (bold)
        font = Font::withTraits(font, true, false);
    if (italic && hasItalicFace(font.family()))
        font = Font::withTraits(font, false, true);
    return font;
}

// Counts asterisks from the position in the direction of step, stopping after 3, at another
// character or outside first to last. Both bounds are inclusive and are tested before the text is
// read, so a position outside them gives 0.
qsizetype runLength(const QString& text, qsizetype position, int step, qsizetype first, qsizetype last)
{
    qsizetype count = 0;
    while (count < 3 && position >= first && position <= last && text[position] == u'*') {
        ++count;
        position += step;
    }
    return count;
}

// Looks at the position and the one after it, so a closing pair is found by passing the place of
// its first tilde.
qsizetype tildeCount(const QString& text, qsizetype position)
{
    if (position < 0 || position >= text.size() || text[position] != u'~')
        return 0;
    return position + 1 < text.size() && text[position + 1] == u'~' ? 2 : 1;
}

// Both sides must have been found: with only one delimiter recognised, nothing is recorded and the
// markup stays visible.
void recordIfDelimited(StylingResult& result, TextRange range, qsizetype open, qsizetype close)
{
    if (open > 0 && close > 0)
        result.recordDelimiters(range, open, close);
}

void styleStrongOrEmphasis(StylingRun& run, TextRange range, bool strong)
{
    const MarkdownTheme& theme = run.theme();
    addEmphasis(run.storage, theme, range, strong, !strong);
    // When the theme's italic font equals its body font there is no italic to tell emphasis apart,
    // so the text is slanted by attribute as well.
    if (!strong && theme.italicFont == theme.bodyFont) {
        TextAttributes slant;
        slant.obliqueness = 0.2;
        run.storage.addAttributes(slant, range);
    }
    const auto [open, close] = asteriskRuns(run.text(), range);
    recordIfDelimited(run.result, range, open, close);
}

void styleInlineCode(StylingRun& run, TextRange range)
{
    const MarkdownTheme& theme = run.theme();
    TextAttributes code;
    code.font = theme.codeFont;
    code.foregroundColor = theme.codeColor;
    code.backgroundColor = theme.codeBackgroundColor;
    run.storage.addAttributes(code, range);
    // Highlights and inline formulas read this list to keep out of code, so it has to be filled
    // before those passes run.
    run.result.codeRanges.push_back(range);
    const QString& text = run.text();
    // One backtick each side, however long the runs: the rest stays visible as code.
    if (text[range.location] == u'`' && text[range.max() - 1] == u'`')
        run.result.recordDelimiters(range, 1, 1);
}

void styleStrikethrough(StylingRun& run, TextRange range)
{
    TextAttributes struck;
    struck.strikethroughStyle = LineStyle::single;
    run.storage.addAttributes(struck, range);
    const QString& text = run.text();
    // For "~~a~~" at 0 the range ends at 5, so the closing count starts at 3 and finds 2 tildes,
    // as the opening count does at 0.
    recordIfDelimited(run.result, range, tildeCount(text, range.location), tildeCount(text, range.max() - 2));
}

void styleLink(StylingRun& run, const MarkdownNode& link, TextRange range)
{
    TextAttributes attributes;
    attributes.foregroundColor = run.theme().linkColor;
    attributes.underlineStyle = LineStyle::single;
    const QString destination = link.destination().toString();
    // A destination that is empty or fails strict parsing keeps the look of a link but gets no
    // link attribute.
    if (!destination.isEmpty() && QUrl(destination, QUrl::StrictMode).isValid())
        attributes.link = destination;
    run.storage.addAttributes(attributes, range);
    // The delimiters are whatever surrounds the link text: "[ab](u)" has its content at 1 to 3 of
    // 7 characters, giving 1 to open and 4 to close. Where the text fills the whole range both are
    // 0 and nothing is recorded.
    if (const auto content = linkContentRange(run, link))
        recordIfDelimited(run.result, range, content->location - range.location, range.max() - content->max());
}

void styleBelow(StylingRun& run, const MarkdownNode& node, int depth)
{
    if (depth >= StylingRun::deepestNesting)
        return;
    for (const MarkdownNode& child : node.children()) {
        const auto range = run.rangeOf(child);
        // Nodes without a position in the text, empty ones and ones reaching past the storage are
        // skipped together with their children.
        if (!range || range->length < 1 || range->max() > run.storage.length())
            continue;
        switch (child.kind()) {
        case MarkdownNodeKind::strong:
            styleStrongOrEmphasis(run, *range, true);
            break;
        case MarkdownNodeKind::emphasis:
            styleStrongOrEmphasis(run, *range, false);
            break;
        case MarkdownNodeKind::inlineCode:
            styleInlineCode(run, *range);
            // Leaves the switch and the descent: nothing below inline code is styled. Images do
            // the same.
            continue;
        case MarkdownNodeKind::strikethrough:
            styleStrikethrough(run, *range);
            break;
        case MarkdownNodeKind::link:
            styleLink(run, child, *range);
            break;
        case MarkdownNodeKind::image: {
            TextAttributes colour;
            colour.foregroundColor = run.theme().linkColor;
            run.storage.addAttributes(colour, *range);
            continue;
        }
        default:
            break;
        }
        styleBelow(run, child, depth + 1);
    }
}

} // namespace

void apply(StylingRun& run, const MarkdownNode& node)
{
    styleBelow(run, node, 0);
}

void addEmphasis(AttributedText& storage, const MarkdownTheme& theme, TextRange range, bool bold, bool italic)
{
    // The runs are gathered first and changed afterwards, because adding attributes during the
    // enumeration would alter the runs being enumerated. Each run is converted from its own font,
    // so differing fonts and sizes inside the range are kept apart.
    std::vector<std::pair<QFont, TextRange>> runs;
    storage.enumerateAttribute(TextAttribute::font, range, [&](const TextAttributes& attributes, TextRange run) {
        runs.emplace_back(converted(attributes.font.value_or(theme.bodyFont), bold, italic), run);
    });
    for (const auto& [font, run] : runs) {
        TextAttributes attributes;
        attributes.font = font;
        storage.addAttributes(attributes, run);
    }
}

std::pair<qsizetype, qsizetype> asteriskRuns(const QString& text, TextRange range)
{
    const qsizetype first = range.location;
    const qsizetype last = range.max() - 1;
    // The closing count walks backwards and stops at the range's start. "**a**" gives 2 and 2,
    // "***a***" gives 3 and 3.
    return {runLength(text, first, 1, first, text.size() - 1), runLength(text, last, -1, first, last)};
}

std::optional<TextRange> linkContentRange(const StylingRun& run, const MarkdownNode& link)
{
    std::optional<qsizetype> start;
    std::optional<qsizetype> end;
    for (const MarkdownNode& child : link.children()) {
        const auto source = child.sourceRange();
        if (!source)
            continue;
        if (!start)
            start = run.offsetOf(source->start);
        // Overwritten by each child that maps, so the last one wins, while start keeps the first.
        if (const auto childEnd = run.offsetOf(source->end))
            end = childEnd;
    }
    if (!start || !end || *start >= *end)
        return std::nullopt;
    return TextRange{*start, *end - *start};
}

} // namespace bw::InlineStyles
