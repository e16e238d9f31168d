/*
 * Turns picture markup into placements, hiding the source and recording the address and size to
 * draw. Pictures alone on a line go through placeImage, which also gives the line the picture's
 * height; its callers differ in how they find the line and which indent they pass. Pictures in
 * running text are handled by applyInlinePictures, which records them among the formulas and
 * leaves paragraph styles untouched. That pass reads the placements already made, so it has to run
 * after the others.
 */
#include "styling/passes/PicturePlacement.h"

#include "document/InlinePictures.h"
#include "document/markdown/ListMarkerParser.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownNode.h"
#include "document/markdown/MarkdownParser.h"
#include "platform/Font.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"
#include "styling/LineHelpers.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <cmath>
#include <limits>

namespace bw {

namespace {

// The width pictures are fitted to: the theme's content width, or the editor's column when
// that is narrower.
qreal widthLimit(const MarkdownStyler& styler)
{
    const qreal content = styler.theme.contentWidth();
    return styler.columnWidth ? std::min(*styler.columnWidth, content) : content;
}

// Line terminators are excluded, so trimming with this test cannot reach across a line break.
bool isBlankExceptBreaks(QChar c)
{
    return c.isSpace() && !LineRule::isLineTerminator(c);
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether the text, standing alone, is one picture link and nothing else.
bool isLonePicture(QStringView candidate)
{
    qsizetype start = 0;
    qsizetype end = candidate.size();
    while (start < end && isBlankExceptBreaks(candidate[start]))
        ++start;
    while (end > start && isBlankExceptBreaks(candidate[end - 1]))
        --end;
    const QStringView trimmed = candidate.mid(start, end - start);
    // This cheap test on both ends spares most lines a run of the parser.
    if (!trimmed.startsWith(u"![") || !trimmed.endsWith(u')'))
        return false;
    const MarkdownNode::Pointer document = MarkdownParser::parse(trimmed);
    if (document->children().empty())
        return false;
    const MarkdownNode& first = document->child(0);
    // The paragraph must hold a single image: "![a](b) ![c](d)" passes the test above, but parses
    // into more than one child and is refused.
    return first.children().size() == 1 && first.child(0).kind() == MarkdownNodeKind::image;
}

// The line the picture node starts on, from its start to the end of its contents.
std::optional<LineRule::Bounds> lineOf(const StylingRun& run, const MarkdownNode& image)
{
    const auto source = image.sourceRange();
    if (!source)
        return std::nullopt;
    // The node's line number counts from the start of the parsed text; lineOffset shifts it to the
    // line in the whole text before the index is asked.
    const std::optional<qsizetype> start = run.styler.lineIndex.offset(source->start.line + run.styler.lineOffset, 1);
    if (!start || *start >= run.text().size())
        return std::nullopt;
    return LineRule::lineBounds(run.text(), TextRange{*start, 0});
}

ParagraphStyle pictureLineStyle(const MarkdownStyler& styler, const std::optional<ParagraphStyle>& base, qreal height)
{
    const qreal bodyLineHeight = Font::lineHeight(styler.theme.bodyFont);
    ParagraphStyle style;
    if (base) {
        style = *base;
    } else {
        style.paragraphSpacingBefore = std::max<qreal>(styler.theme.paragraphSpacing, 0);
        style.minimumLineHeight = style.maximumLineHeight = bodyLineHeight;
    }
    style.lineSpacing = 0;
    style.minimumLineHeight = style.maximumLineHeight = height;
    // In a list the item's own spacing may be too tight for a picture, so the largest of three
    // values is used. With item spacing 4, theme spacing 8 and a body line height of 22, the
    // candidates are 4, 4 and 9, and 9 wins.
    if (base)
        style.paragraphSpacingBefore = std::max(
            {style.paragraphSpacingBefore, styler.theme.paragraphSpacing / 2, std::round(bodyLineHeight * 0.4)});
    return style;
}

void applyParagraphStyle(StylingRun& run, const ParagraphStyle& style, TextRange range)
{
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    run.storage.addAttributes(attributes, range);
}

} // namespace

// Each return of false comes before the first change to the storage or the result, so a caller can
// go on to style the text as usual.
bool PicturePlacement::placeImage(StylingRun& run, const MarkdownNode& image, TextRange range,
    std::optional<TextRange> line, const std::optional<ParagraphStyle>& base, qreal indent)
{
    const MarkdownStyler& styler = run.styler;
    const QString destination = image.destination().toString();
    if (destination.isEmpty())
        return false;
    const std::optional<QUrl> url = ImageStore::resolve(destination, styler.documentURL);
    // The read permission is checked before any store is asked for the file.
    if (!url || !styler.mayRead(*url))
        return false;
    // The indent is taken off the available width: a limit of 600 with an indent of 52 leaves 548
    // for the picture.
    const qreal width = widthLimit(styler) - indent;

    QSizeF size;
    if (MediaStore::isLive(*url) && url->isLocalFile()) {
        if (!run.stores().media.playableURL(*url))
            return false;
        size = run.stores().media.displaySize(*url, width);
    } else if (MediaStore::isLive(*url)) {
        // A web video or PDF is no picture; it stays a link.
        return false;
    } else {
        const std::optional<Picture> picture = run.stores().pictures.image(*url);
        if (!picture)
            return false;
        size = ImageStore::displaySize(picture->size, image.plainText(), width);
    }

    ParagraphStyle style = pictureLineStyle(styler, base, size.height());
    // In a list the line is wider than the range, since it includes the marker and typed
    // indentation, and the paragraph style has to cover all of it.
    applyParagraphStyle(run, style, line.value_or(range));

    const QString& text = run.text();
    const LineRule::Bounds first = LineRule::lineBounds(text, TextRange{range.location, 0});
    if (first.contentsEnd < range.max()) {
        // The markup runs over several lines: the first carries the picture, the others
        // collapse, and the last carries the paragraph's spacing after.
        const TextRange rest{first.end, range.max() - first.end};
        // The later calls overwrite parts of this one: first everything after the first line
        // collapses, then the last line gets its spacing back.
        applyParagraphStyle(run, LineHelpers::collapsedLineStyle(), rest);
        ParagraphStyle last = LineHelpers::collapsedLineStyle();
        last.paragraphSpacing = styler.theme.paragraphSpacing;
        // Looked up from the last character inside the range, since the range's end may already
        // belong to the next line.
        const LineRule::Bounds lastLine = LineRule::lineBounds(text, TextRange{range.max() - 1, 1});
        applyParagraphStyle(run, last, TextRange{lastLine.start, range.max() - lastLine.start});
        // The spacing after now sits on the last line; keeping it here too would open a gap
        // between the picture and the collapsed lines.
        style.paragraphSpacing = 0;
        applyParagraphStyle(run, style, TextRange{range.location, first.contentsEnd - range.location});
    }

    run.result.hiddenRanges.push_back(range);
    run.result.images.push_back(ImagePlacement{range, *url, size, false, indent});
    return true;
}

bool PicturePlacement::placeWholeParagraph(StylingRun& run, const BlockRange& block)
{
    const MarkdownNode* picture = nullptr;
    for (const MarkdownNode& child : block.markup->children()) {
        // Blank text around the picture does not count as content.
        if (child.kind() == MarkdownNodeKind::text && child.literal().trimmed().isEmpty())
            continue;
        // Anything else beside the picture, a second picture included, makes this an ordinary
        // paragraph.
        if (picture || child.kind() != MarkdownNodeKind::image)
            return false;
        picture = &child;
    }
    return picture && placeImage(run, *picture, block.utf16Range, std::nullopt, std::nullopt, 0);
}

void PicturePlacement::applyImagesOnOwnLines(StylingRun& run, const MarkdownNode& block)
{
    const QString& text = run.text();
    for (const MarkdownNode& child : block.children()) {
        if (child.kind() != MarkdownNodeKind::image)
            continue;
        const std::optional<LineRule::Bounds> line = lineOf(run, child);
        if (!line)
            continue;
        const TextRange whole = line->contentsRange();
        // The line is judged by its own text, because the block's other children may stand on
        // other lines. A picture with words beside it is left to applyInlinePictures.
        if (!isLonePicture(QStringView(text).mid(whole.location, whole.length)))
            continue;
        placeImage(run, child, whole, std::nullopt, std::nullopt, 0);
    }
}

void PicturePlacement::applyListImages(StylingRun& run, const MarkdownNode& block, const ParagraphStyle& itemStyle)
{
    const QString& text = run.text();
    for (const MarkdownNode& child : block.children()) {
        if (child.kind() != MarkdownNodeKind::image)
            continue;
        const std::optional<LineRule::Bounds> line = lineOf(run, child);
        if (!line)
            continue;
        const std::optional<ListMarker> marker = ListMarkerParser::marker(text, line->start);
        // On the marker's line the search starts after the marker; on a continuation line it
        // starts at the line's beginning. Spaces and tabs are then skipped in both cases.
        qsizetype start = marker ? marker->contentStart : line->start;
        while (start < line->contentsEnd && isSpaceOrTab(text[start]))
            ++start;
        const TextRange candidate{start, line->contentsEnd - start};
        if (!isLonePicture(QStringView(text).mid(candidate.location, candidate.length)))
            continue;
        // After a marker only the picture's markup is hidden, so the bullet or number stays. On a
        // continuation line the whole line is hidden, typed indentation included. The head indent
        // sets the picture under the item's text and narrows the room it may fill.
        placeImage(run, child, marker ? candidate : line->contentsRange(), line->contentsRange(), itemStyle,
            itemStyle.headIndent);
    }
}

void PicturePlacement::applyInlinePictures(StylingRun& run)
{
    if (!run.scopeContains(u"!["))
        return;
    const MarkdownStyler& styler = run.styler;
    const qreal width = widthLimit(styler);
    const QString& text = run.text();
    // Ranges placed by the line passes, collected so that the same markup is not placed a second
    // time here.
    std::vector<TextRange> placed;
    for (const ImagePlacement& image : run.result.images)
        placed.push_back(image.range);

    for (const BlockRange* block : run.passBlocks()) {
        for (const InlinePictures::InlinePicture& written : InlinePictures::inlinePictures(text, block->utf16Range)) {
            const TextRange range = written.full;
            if (run.result.overlapsCode(range) || overlapsAny(placed, range))
                continue;
            QString destination = text.mid(written.destination.location, written.destination.length);
            // A destination in angle brackets loses its first and last character: "<a b.png>"
            // becomes "a b.png".
            if (destination.startsWith(u'<'))
                destination = destination.mid(1, destination.size() - 2);
            const std::optional<QUrl> url = ImageStore::resolve(destination, styler.documentURL);
            // Video and other live media are passed over here, so their markup stays as text.
            if (!url || MediaStore::isLive(*url) || !styler.mayRead(*url))
                continue;
            const std::optional<Picture> picture = run.stores().pictures.image(*url);
            // A picture the store does not return leaves its markup visible, since nothing has
            // been hidden yet.
            if (!picture)
                continue;
            const QString alt = text.mid(written.alt.location, written.alt.length);
            run.result.hiddenRanges.push_back(range);
            // Recorded as a formula with a descent of 0, so the picture stands on the baseline of
            // the text around it.
            run.result.math.push_back(
                MathPlacement{range, *url, ImageStore::displaySize(picture->size, alt, width), 0});
        }
    }
}

} // namespace bw
