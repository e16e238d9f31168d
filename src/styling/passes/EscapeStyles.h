#pragma once

namespace bw {

class Regex;
struct StylingRun;

// Backslash escapes show without their backslash; character references show as the character
// they name, drawn in place of their "&" while the rest of the reference is hidden.
namespace EscapeStyles {

void apply(StylingRun& run);

// A backslash before ASCII punctuation or a line feed, or a character reference.
const Regex& escapePattern();

} // namespace EscapeStyles
} // namespace bw
