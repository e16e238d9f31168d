#pragma once

#include "text/ParagraphStyle.h"
#include "text/TextRange.h"

#include <optional>

namespace bw {

class MarkdownNode;
struct BlockRange;
struct StylingRun;

// Pictures and media links that stand alone on their lines become placements: their markup is
// hidden and the line takes exactly the picture's height. Pictures inside running text are
// drawn in place of their markup like inline formulas; media inside running text stay text.
namespace PicturePlacement {

// A paragraph that is nothing but one picture: placed whole. False when nothing was placed and
// the paragraph is to be styled as usual.
bool placeWholeParagraph(StylingRun& run, const BlockRange& block);

// Pictures among the block's children that stand alone on a line of it.
void applyImagesOnOwnLines(StylingRun& run, const MarkdownNode& block);

// The same inside a list item's child block: the line after the marker, indented as the item.
void applyListImages(StylingRun& run, const MarkdownNode& block, const ParagraphStyle& itemStyle);

// Pictures inside running text, after the line passes have placed theirs.
void applyInlinePictures(StylingRun& run);

// Places one picture or media node over the range; the paragraph style goes on the line when
// one is given. False when its link resolves to nothing that can be shown.
bool placeImage(StylingRun& run, const MarkdownNode& image, TextRange range, std::optional<TextRange> line,
    const std::optional<ParagraphStyle>& base, qreal indent);

} // namespace PicturePlacement
} // namespace bw
