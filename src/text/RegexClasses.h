#pragma once

namespace bw {

// The classes \s and \w of the regular-expression syntax, by code point, for scanners that stand
// in for a pattern and must match what it matched.
namespace RegexClasses {

bool isSpace(char32_t c);
bool isWordCharacter(char32_t c);

} // namespace RegexClasses
} // namespace bw
