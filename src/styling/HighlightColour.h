#pragma once

namespace bw::MarkdownExtensions {

// The six colours of a highlight; yellow is the plain one.
enum class HighlightColour { red, orange, yellow, green, blue, purple };

} // namespace bw::MarkdownExtensions
