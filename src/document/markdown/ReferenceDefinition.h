#pragma once

#include "text/TextRange.h"

#include <QString>

namespace bw {

// What may be a link reference definition, which can restyle text far from it: a bracketed label
// not beginning with "^" and followed by ":", or a footnote label followed by ":" and what looks
// like a link destination. The scan finds exactly what the pattern
//   (?m)\[(?!\^)[^\]\n]+\]:|\[\^[^\]\n]+\]:[ \t]*(?:$|<|\S+[ \t]*$|\S+[ \t]+["'(])
// finds, in one pass over the text: backtracking it took quadratic time on a long line of "[".
namespace ReferenceDefinition {

// The range is read alone, as a search region is: nothing before or after it counts.
bool occursIn(const QString& text, TextRange range);

} // namespace ReferenceDefinition
} // namespace bw
