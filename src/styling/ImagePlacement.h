#pragma once

#include "text/TextRange.h"

#include <QSizeF>
#include <QUrl>

namespace bw {

// A picture, display formula, wide table or media item drawn in place of (or below) its source.
struct ImagePlacement {
    TextRange range;
    // The picture or media file, or the "brellonwick-math" / "brellonwick-table" URL of a rendering.
    QUrl url;
    // Display size in points, already fitted to the column.
    QSizeF size;
    // True: the line's markup stays visible and the picture is drawn under the line; false: the
    // markup is hidden and the picture takes the line's place.
    bool below = false;
    // Distance of the picture's left edge from the start of the text line.
    qreal indent = 0;

    friend bool operator==(const ImagePlacement&, const ImagePlacement&) = default;
};

} // namespace bw
