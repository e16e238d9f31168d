#pragma once

namespace bw::MarkdownExtensions {

// The colour of a callout, chosen by its type word.
enum class CalloutTint { blue, green, purple, orange, red, cyan, gray };

} // namespace bw::MarkdownExtensions
