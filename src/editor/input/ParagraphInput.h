#pragma once

#include "text/ProposedChange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

// Return in ordinary Markdown text: a paragraph break, leaving a fenced code block, and single
// line breaks after picture lines and display formulas.
namespace ParagraphInputHandler {

// The code ranges are those the editor's map of hidden markup holds. None for an ordinary line
// break.
std::optional<ProposedChange> newline(const QString& text, TextRange selection, const std::vector<TextRange>& code);

// Return on an empty last line of a fenced block moves the closing fence up to it.
std::optional<ProposedChange> leavingCodeBlock(const QString& text, TextRange selection);

} // namespace ParagraphInputHandler
} // namespace bw
