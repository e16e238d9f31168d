#pragma once

#include "styling/StylingResult.h"
#include "styling/theme/MarkdownTheme.h"

#include <optional>

namespace bw {

class AttributedText;
struct Screenplay;

// Lays a Fountain screenplay out as a screenplay page: element geometry, faces, tints and
// capitals, hidden Fountain markup, emphasis, notes, links and boneyards, and focus dimming.
// Replaces every attribute of the whole text, or of the lines inside a limit that begins and ends
// at line starts.
namespace ScreenplayStyler {

// What the styler's configuration gives this pass.
struct Options {
    // The screenplay variant of the theme.
    const MarkdownTheme& theme;
    // Show every mark in the comment colour instead of hiding it, and lay no geometry.
    bool showsMarkdown = false;
    // Dim everything outside the block that holds the caret.
    bool dimsUnfocusedBlocks = false;
    // The text column's width; the theme's content width when absent.
    std::optional<qreal> columnWidth;
};

// The storage's string is the text the screenplay was parsed from.
StylingResult apply(AttributedText& storage, const Screenplay& screenplay, std::optional<qsizetype> cursor,
    const Options& options, std::optional<TextRange> limit = std::nullopt);

} // namespace ScreenplayStyler
} // namespace bw
