/*
 * Styles the line directly under a picture as its caption: centred, a little apart from the
 * picture, and in a muted colour except for its links. Pictures are found through the placements
 * in the run's result, so those of the paragraph must be recorded before this runs. Each picture
 * is handled on its own, and one without a fitting line below it is passed over.
 */
#include "styling/passes/Captions.h"

#include "platform/Font.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>
#include <cmath>

namespace bw::Captions {

namespace {

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

bool holdsPicture(const ImagePlacements& images, TextRange range)
{
    return images.anyOf([&](const ImagePlacement& image) { return range.contains(image.range.location); });
}

std::optional<TextRange> captionUnder(const StylingRun& run, const ImagePlacement& picture, TextRange paragraph)
{
    const QString& text = run.text();
    const qsizetype end = picture.range.max();
    const qsizetype start = end + 1;
    // The newline must follow the picture at once: for a picture ending at 10 it stands at 10 and
    // the caption starts at 11. Text after the picture on its own line rules a caption out.
    if (start >= paragraph.max() || end >= text.size() || text[end] != u'\n')
        return std::nullopt;
    const qsizetype lineEnd = LineRule::lineBounds(text, {start, 0}).contentsEnd;
    // The line is cut at the paragraph's end if it runs further.
    const TextRange caption{start, std::min(lineEnd, paragraph.max()) - start};
    if (caption.isEmpty() || isBlank(QStringView(text).mid(caption.location, caption.length))
        || holdsPicture(run.result.images, caption))
        return std::nullopt;
    return caption;
}

ParagraphStyle captionStyle(const StylingRun& run)
{
    const qreal lineHeight = Font::lineHeight(run.theme().bodyFont);
    ParagraphStyle style;
    style.lineSpacing = run.theme().lineSpacing;
    // A line height of 22 gives 5.5, rounded to 6 points above the caption.
    style.paragraphSpacingBefore = std::max<qreal>(std::round(lineHeight * 0.25), 0);
    style.minimumLineHeight = style.maximumLineHeight = lineHeight;
    style.alignment = TextAlignment::center;
    return style;
}

void mute(StylingRun& run, TextRange caption)
{
    // Collected first: colouring a run while walking the runs would split the runs being walked.
    std::vector<TextRange> plain;
    run.storage.enumerateAttribute(
        TextAttribute::link, caption, [&](const TextAttributes& attributes, TextRange range) {
            // Runs with a link are left out and so keep the link's colour.
            if (!attributes.link)
                plain.push_back(range);
        });
    TextAttributes muted;
    muted.foregroundColor = run.theme().codeCommentColor;
    for (const TextRange range : plain)
        run.storage.addAttributes(muted, range);
}

} // namespace

void apply(StylingRun& run, TextRange paragraph)
{
    const std::vector<ImagePlacement> pictures = run.result.images.where(
        [&](const ImagePlacement& image) { return paragraph.contains(image.range.location); });
    for (const ImagePlacement& picture : pictures) {
        const std::optional<TextRange> caption = captionUnder(run, picture, paragraph);
        if (!caption)
            continue;
        TextAttributes centred;
        centred.paragraphStyle = captionStyle(run);
        run.storage.addAttributes(centred, *caption);
        mute(run, *caption);
    }
}

} // namespace bw::Captions
