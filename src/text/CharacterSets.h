#pragma once

#include <QString>

namespace bw {

// The character classes that text parsing and styling test against, by code point.
namespace CharacterSets {

using Predicate = bool (*)(char32_t);

// Space separators (Zs) and tab.
bool isWhitespace(char32_t c);
// U+000A–U+000D, U+0085, U+2028, U+2029.
bool isNewline(char32_t c);
// All of Z*, tab, U+000A–U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// Nd.
bool isDecimalDigit(char32_t c);
// P*.
bool isPunctuation(char32_t c);
// L*, M* and N*.
bool isAlphanumeric(char32_t c);

// The text without the leading and trailing characters that match; surrogate pairs are tested
// as one character.
QString trimmed(const QString& text, Predicate matches);
QString trimmedWhitespace(const QString& text);
QString trimmedWhitespaceAndNewlines(const QString& text);

} // namespace CharacterSets
} // namespace bw
