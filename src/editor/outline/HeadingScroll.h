#pragma once

#include "text/TextRange.h"

#include <optional>

namespace bw {

class TextLayout;

// Where a jump to a heading scrolls: the top of the heading's capital letters comes to rest a
// little below the top of the visible content.
namespace HeadingScroll {

inline constexpr qreal gapAboveHeading = 24;

// The view the scroll happens in, in canvas coordinates (y down from the top of the canvas).
struct View {
    // The text container's top.
    qreal containerTop = 0;
    // Room at the top of the viewport that the shell draws over.
    qreal contentInset = 0;
    qreal viewportHeight = 0;
    qreal documentHeight = 0;
};

// The cap top of the heading's first line in container coordinates, measured with the largest
// font on that line (hidden markup is set in a hairline font and never wins); none when no
// character there has a font.
std::optional<qreal> capTop(const TextLayout& layout, TextRange heading);

// The scroll value (the top of the viewport in canvas coordinates) that puts the cap top
// gapAboveHeading below the top of the visible content, kept within the document.
std::optional<qreal> target(const TextLayout& layout, TextRange heading, const View& view);

} // namespace HeadingScroll
} // namespace bw
