#pragma once

#include "text/TextRange.h"

#include <QSizeF>
#include <QUrl>

namespace bw {

// A formula or picture drawn inside running text over its hidden source.
struct MathPlacement {
    TextRange range;
    // A "brellonwick-math" URL, or the file or web URL of an inline picture.
    QUrl url;
    QSizeF size;
    // How far the image's bottom lies below the baseline of the range's first character.
    qreal descent = 0;

    friend bool operator==(const MathPlacement&, const MathPlacement&) = default;
};

} // namespace bw
