#pragma once

#include "styling/theme/MarkdownTheme.h"

#include <QUrl>

#include <optional>

namespace bw {

class MarkdownStyler;

// Everything of a styler's configuration that its result depends on, taken as one value so that
// a change of any of them is seen.
struct StylerSettings {
    MarkdownTheme theme;
    bool dimsUnfocusedBlocks = false;
    bool showsMarkdown = false;
    bool hidesComments = false;
    std::optional<QUrl> documentURL;
    std::optional<qreal> columnWidth;

    static StylerSettings of(const MarkdownStyler& styler);

    // Whether a result styled with these settings holds for the other ones, the column width
    // aside: only some results depend on it.
    bool stylesAlike(const StylerSettings& other) const;
};

} // namespace bw
