#pragma once

#include <QString>

#include <optional>

namespace bw {

// HTML character references as the escape pass reads them.
namespace CharacterReferences {

// The character that a reference names: "&amp;", "&#169;" or "&#xA9;", from "&" to ";"
// inclusive. Numeric references name any scalar value up to U+10FFFF except surrogates (NUL
// included); named ones only the short table of common names, letter case exact.
std::optional<QString> character(const QString& reference);

} // namespace CharacterReferences
} // namespace bw
