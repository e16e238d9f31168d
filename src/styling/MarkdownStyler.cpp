/*
 * Styles a document in layers: the body style goes over the whole scope, then each block gets its
 * own style, then the document passes run over the scope, and finish() collapses or shows the
 * markup they recorded. A StylingRun carries the storage, the document and the result through all
 * of them, while the caret, line index, pending tables and line offset travel as fields of the
 * styler. The order matters, since later steps read what earlier ones put in the result, such as
 * code ranges and hidden ranges. Screenplays leave this path at once and are styled by
 * ScreenplayStyler.
 */
#include "styling/MarkdownStyler.h"

#include "document/markdown/MarkdownDocument.h"
#include "platform/Font.h"
#include "styling/LineHelpers.h"
#include "styling/StylingRun.h"
#include "styling/passes/AutolinkStyles.h"
#include "styling/passes/BlockMath.h"
#include "styling/passes/BlockquoteStyles.h"
#include "styling/passes/Captions.h"
#include "styling/passes/CodeBlockStyles.h"
#include "styling/passes/CommentStyles.h"
#include "styling/passes/CommentThreadStyles.h"
#include "styling/passes/EscapeStyles.h"
#include "styling/passes/FinishingPasses.h"
#include "styling/passes/FootnoteStyles.h"
#include "styling/passes/HighlightStyles.h"
#include "styling/passes/InlineMathStyles.h"
#include "styling/passes/InlineStyles.h"
#include "styling/passes/ListStyles.h"
#include "styling/passes/PicturePlacement.h"
#include "styling/passes/ScreenplayStyler.h"
#include "styling/passes/TableStyles.h"
#include "styling/passes/WikiLinkStyles.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <algorithm>

namespace bw {

namespace {

using DocumentPass = void (*)(StylingRun&);

// The passes over the whole scope, in the order they must run: comments, comment threads,
// footnotes, wiki links, escapes, inline math, inline pictures, highlights, autolinks.
constexpr DocumentPass documentPasses[] = {
    &CommentStyles::apply,
    &CommentThreadStyles::apply,
    &FootnoteStyles::apply,
    &WikiLinkStyles::apply,
    &EscapeStyles::apply,
    &InlineMathStyles::apply,
    &PicturePlacement::applyInlinePictures,
    &HighlightStyles::apply,
    &AutolinkStyles::apply,
};

// Leaves typingCursor and the line index empty however the run ends: a line index kept would
// hold the text, which then could not be changed in place.
struct RunReset {
    // These are references to the styler's own fields, so the destructor clears the fields
    // themselves on each way out of the run, an exception included.
    std::optional<qsizetype>& cursor;
    LineIndex& lineIndex;
    ~RunReset()
    {
        cursor.reset();
        lineIndex = LineIndex();
    }
};

const QFont& headingFont(const MarkdownTheme& theme, int level)
{
    switch (level) {
    case 1:
        return theme.h1Font;
    case 2:
        return theme.h2Font;
    case 3:
        return theme.h3Font;
    // Levels 4 and deeper share one font.
    default:
        return theme.h4Font;
    }
}

// The heading marker "## ": the hashes and the space right after them. A heading whose hashes
// are followed by anything else keeps its marker in view.
std::optional<TextRange> headingMarker(const QString& text, TextRange block)
{
    // For "## Title" at 10 the hashes end at 12 and the marker is {10, 3}, its space included. A
    // setext heading without leading hashes stops at its first unit and yields nothing, as does a
    // block made of hashes alone.
    qsizetype position = block.location;
    while (position < block.max() && text[position] == u'#')
        ++position;
    if (position == block.location || position >= block.max() || text[position] != u' ')
        return std::nullopt;
    return TextRange{block.location, position + 1 - block.location};
}

} // namespace

// The context is a struct of references, so the copy kept here still reaches the caller's stores.
MarkdownStyler::MarkdownStyler(MarkdownTheme theme, StylingContext context)
    : context(context)
    , theme(std::move(theme))
{
}

bool MarkdownStyler::mayRead(const QUrl& url) const
{
    // The scope restricts local files only; a web address passes even when a scope is set.
    return !fileScope || !url.isLocalFile() || fileScope->contains(url.toLocalFile());
}

ParagraphStyle MarkdownStyler::lineStyle(const QFont& font) const
{
    ParagraphStyle style;
    style.lineSpacing = theme.lineSpacing;
    // A negative theme spacing counts as 0. Equal minimum and maximum heights then fix the line
    // height to that of the font.
    style.paragraphSpacingBefore = std::max<qreal>(theme.paragraphSpacing, 0);
    style.minimumLineHeight = style.maximumLineHeight = Font::lineHeight(font);
    return style;
}

ParagraphStyle MarkdownStyler::baseParagraphStyle() const
{
    return lineStyle(theme.bodyFont);
}

ParagraphStyle MarkdownStyler::indentedParagraphStyle() const
{
    ParagraphStyle style = baseParagraphStyle();
    style.firstLineHeadIndent = theme.firstLineIndent;
    return style;
}

const Regex& MarkdownStyler::inlineMath()
{
    // The opening dollar may not follow a backslash or another dollar, nor stand before white
    // space. The closing one may not follow white space or a backslash, nor stand before a digit
    // or a dollar. So "$x$" matches with "x" as group 1, while "$5 and $10" does not: the second
    // dollar follows a space.
    static const Regex pattern(QStringLiteral(R"((?<![\\$])\$(?![\s$])([^$\n]*?[^\s\\$])\$(?![\d$]))"));
    return pattern;
}

StylingResult MarkdownStyler::applyStyles(AttributedText& storage, const MarkdownDocument& document,
    std::optional<qsizetype> cursorPosition, std::optional<TextRange> limit)
{
    // Returns before any field of the run is set, so there is nothing to reset on this path.
    if (const auto& screenplay = document.screenplay())
        return ScreenplayStyler::apply(
            storage, *screenplay, cursorPosition, {theme, showsMarkdown, dimsUnfocusedBlocks, columnWidth}, limit);

    const qsizetype length = storage.length();
    const TextRange whole{0, length};
    // A limit reaching past the text is cut to it, so the passes get a scope that lies inside the
    // storage.
    const TextRange scope = limit ? whole.intersection(*limit) : whole;

    lineIndex = document.lineIndex();
    typingCursor = cursorPosition;
    // Only the caret and line index are cleared at the end. The pending tables and threads are
    // emptied here, at the start, and so can still be read after the run.
    const RunReset reset{typingCursor, lineIndex};
    pendingTables.clear();
    threadsThisPass.clear();

    TextAttributes body;
    body.font = theme.bodyFont;
    body.foregroundColor = theme.textColor;
    body.paragraphStyle = baseParagraphStyle();
    // The body style must go on first: the block styles and passes set their attributes on top of
    // it, and setting it later would overwrite them.
    storage.setAttributes(body, scope);

    StylingResult result;
    StylingRun run{*this, storage, document, scope, result};

    for (const BlockRange& block : run.scopeBlocks()) {
        // A block that ends past the storage cannot be styled, since its range would index outside
        // the text.
        if (block.utf16Range.max() > length)
            continue;
        // Set for this block alone, as the passes called by styleBlock() get at it through the
        // styler; the document passes below run with 0.
        lineOffset = block.lineOffset;
        styleBlock(run, block, run.blockBefore(block));
        lineOffset = 0;
    }
    // The passes over the whole scope look up code by location, once for every candidate.
    result.sortCodeRanges();

    for (const DocumentPass pass : documentPasses)
        pass(run);

    // Runs after the passes because it works on the hidden ranges and tables they recorded, and
    // while typingCursor is still set.
    finish(run);
    return result;
}

// Picks the pass by block kind. The previous block matters only to paragraphs, for their
// first-line indent.
void MarkdownStyler::styleBlock(StylingRun& run, const BlockRange& block, const BlockRange* previous)
{
    // Blocks without a pass of their own keep the body style.
    switch (block.kind) {
    case BlockKind::heading:
        styleHeading(run, block);
        break;
    case BlockKind::paragraph:
        styleParagraph(run, block, previous);
        break;
    case BlockKind::thematicBreak:
        styleThematicBreak(run, block);
        break;
    case BlockKind::blockquote:
        BlockquoteStyles::apply(run, block);
        break;
    case BlockKind::table:
        TableStyles::apply(run, block);
        break;
    case BlockKind::list:
        ListStyles::apply(run, *block.markup, 0);
        break;
    case BlockKind::codeBlock:
    case BlockKind::frontMatter:
    case BlockKind::htmlBlock:
        CodeBlockStyles::apply(run, block);
        break;
    default:
        break;
    }
}

void MarkdownStyler::styleHeading(StylingRun& run, const BlockRange& block)
{
    const QString& text = run.text();
    const TextRange range = block.utf16Range;
    const std::optional<TextRange> underline = LineHelpers::setextUnderlineRange(range, text);
    // With the caret on the underline the heading keeps the body style and its underline stays in
    // view at full height, so the line being edited does not collapse. Only inline markup and
    // pictures are styled.
    if (underline && LineHelpers::cursorIsOnLines(*underline, text, typingCursor)) {
        InlineStyles::apply(run, *block.markup);
        PicturePlacement::applyImagesOnOwnLines(run, *block.markup);
        return;
    }

    const QFont& font = headingFont(theme, block.markup->headingLevel());
    TextAttributes heading;
    heading.font = font;
    heading.foregroundColor = theme.headingColor;
    heading.paragraphStyle = lineStyle(font);
    run.storage.addAttributes(heading, range);

    if (const auto marker = headingMarker(text, range))
        run.result.hiddenRanges.push_back(*marker);

    if (underline) {
        // Takes in the line break before the underline too, but no unit before the block. For
        // "Title\n---" at 0 the underline is {6, 3} and the hidden range {5, 4}.
        const qsizetype start = std::max(underline->location - 1, range.location);
        const TextRange hidden{start, underline->max() - start};
        if (!hidden.isEmpty() && hidden.max() <= text.size()) {
            run.result.hiddenRanges.push_back(hidden);
            TextAttributes collapsed;
            collapsed.paragraphStyle = LineHelpers::collapsedLineStyle();
            run.storage.addAttributes(collapsed, hidden);
        }
    }

    // Comes after the heading attributes, so that inline styles build on the heading font instead
    // of being overwritten by it.
    InlineStyles::apply(run, *block.markup);
}

void MarkdownStyler::styleParagraph(StylingRun& run, const BlockRange& block, const BlockRange* previous)
{
    // A paragraph taken whole by the math pass, or by the picture pass below, returns early and
    // gets no indent, inline styles or caption.
    if (BlockMath::apply(run, block))
        return;
    // A block already recorded as a display formula is not offered to the picture pass; it goes on
    // to the inline styles.
    if (!run.result.isPlacedFormula(block.utf16Range) && PicturePlacement::placeWholeParagraph(run, block))
        return;
    // The first paragraph of a text and one right after a heading stay flush; the others are
    // indented when the theme asks for it.
    if (theme.firstLineIndent > 0 && previous && previous->kind != BlockKind::heading) {
        TextAttributes indented;
        indented.paragraphStyle = indentedParagraphStyle();
        run.storage.addAttributes(indented, block.utf16Range);
    }
    InlineStyles::apply(run, *block.markup);
    PicturePlacement::applyImagesOnOwnLines(run, *block.markup);
    Captions::apply(run, block.utf16Range);
}

void MarkdownStyler::styleThematicBreak(StylingRun& run, const BlockRange& block)
{
    // The parser's block runs on over the blank line after the rule; the rule is its own line and
    // its line break, and what is typed on the line after it is the writer's text.
    TextRange line = block.utf16Range;
    // A block {10, 5} holding "---\n\n" has a rule line that ends at 14, so the length becomes 4
    // and the blank line stays out.
    line.length = std::min(line.length, LineRule::lineBounds(run.text(), {line.location, 0}).end - line.location);
    ParagraphStyle style;
    style.paragraphSpacingBefore = theme.paragraphSpacing;
    style.minimumLineHeight = style.maximumLineHeight = Font::lineHeight(theme.bodyFont);
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    run.storage.addAttributes(attributes, line);
    // The same range goes in both lists: the marks are hidden, and a rule is drawn where they
    // stood.
    run.result.hiddenRanges.push_back(line);
    run.result.thematicBreaks.push_back(line);
}

void MarkdownStyler::finish(StylingRun& run)
{
    if (showsMarkdown) {
        FinishingPasses::showAllMarkdown(run);
    } else {
        if (theme.blankLineScale < 1)
            FinishingPasses::shrinkBlankLines(run);
        // Hiding comes before tables and math are laid out, because collapsed markup changes the
        // widths that cells are lined up by.
        FinishingPasses::collapseHiddenSyntax(run);
        FinishingPasses::layOutTables(run);
        FinishingPasses::layOutMath(run);
    }
    if (dimsUnfocusedBlocks && typingCursor)
        run.result.focusRange = FinishingPasses::dimBlocksAway(run, *typingCursor);
}

} // namespace bw
