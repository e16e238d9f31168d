#pragma once

#include "document/markdown/ListMarker.h"

#include <QString>

#include <optional>

namespace bw {

// Reads list markers line by line, knowing nothing of the Markdown parser, so that every part of
// the application agrees on where a list item's text begins.
namespace ListMarkerParser {

// The marker of the line that holds the location (the last line for the text's length).
std::optional<ListMarker> marker(const QString& text, qsizetype lineContaining);

} // namespace ListMarkerParser
} // namespace bw
