#pragma once

#include "text/TextAttributes.h"

#include <optional>

namespace bw {

class AttributedText;

// What the writer types next should look like the text it joins, not like collapsed markup.
namespace TypingAttributes {

// The typing attributes at the caret, or nothing to keep the ones the view has (an empty text,
// a collapsed line). atEnd: the body attributes for the very end of a text ending in "\n".
std::optional<TextAttributes> at(const AttributedText& text, qsizetype caret, const TextAttributes& atEnd);

} // namespace TypingAttributes
} // namespace bw
