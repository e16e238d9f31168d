#pragma once

#include "text/TextRange.h"

#include <QString>

#include <optional>

namespace bw {

// The metadata block that may open a document: a first line "---", up to the first later line
// that is "---" or "..." (trailing white space allowed, leading white space not).
namespace FrontMatter {

// From 0 to the end of the closing line, without its line break.
std::optional<TextRange> range(const QString& text);

// Whether a line, its terminator included, is "---" or "..." with trailing white space: a line
// that closes the block, or with "---" opens it.
bool isFence(QStringView line);

} // namespace FrontMatter
} // namespace bw
