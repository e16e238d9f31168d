#pragma once

#include "commands/InlineStyle.h"
#include "commands/StyleSpan.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {
class MarkdownDocument;
}

namespace bw::MarkdownCommands {

// Adds the style around the selection, or takes it off the selected part of the run that holds
// the selection, splitting the run around it. The run is looked for in the parsed document of the
// text when there is one, else in a parse of the whole text.
ProposedChange toggleInline(
    InlineStyle style, const QString& text, TextRange selection, const MarkdownDocument* parsed = nullptr);

// The highlight run drawn on the selection's lines that holds the selection. The code ranges are
// the caller's when it has them (the styling result's); without them they are read from the
// paragraphs around the selection.
std::optional<StyleSpan> highlightSpan(const QString& text, TextRange selection,
    const std::optional<std::vector<TextRange>>& code = std::nullopt);

} // namespace bw::MarkdownCommands
