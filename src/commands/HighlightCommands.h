#pragma once

#include "document/HighlightColour.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw::MarkdownCommands {

// The colour of the highlight run holding the selection; none outside a run.
std::optional<MarkdownExtensions::HighlightColour> highlightColour(const QString& text, TextRange selection);

// Highlights the selection in the colour, recolours the run it is in, or splits that run so that
// only the selected part takes the colour.
ProposedChange highlight(MarkdownExtensions::HighlightColour colour, const QString& text, TextRange selection);

} // namespace bw::MarkdownCommands
