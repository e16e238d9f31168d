#pragma once

#include "document/markdown/MarkdownDocument.h"
#include "styling/MarkdownStyler.h"
#include "text/AttributedText.h"

#include <optional>

namespace bw::test {

// The light palette with the system font at 20 points: what the styling tests and goldens use.
MarkdownTheme stylingTheme();

struct Styled {
    MarkdownDocument document;
    AttributedText storage;
    StylingResult result;
};

// The text parsed and styled whole (or inside the limit) by the styler.
Styled style(MarkdownStyler& styler, const QString& text, std::optional<qsizetype> caret = std::nullopt,
    std::optional<TextRange> limit = std::nullopt);

} // namespace bw::test
