#pragma once

#include "text/TextRange.h"

#include <QString>

namespace bw {

// Composed character sequences (extended grapheme clusters): what the user sees as one character,
// such as "e" with a combining accent, a flag of two regional indicators, or CR LF.
namespace ComposedCharacters {

// The sequence holding the unit at index; {text length, 0} at or after the end.
TextRange rangeAt(const QString& text, qsizetype index);

// The start of the sequence holding the unit at index, so that a position never falls inside one;
// the index itself at the end.
qsizetype sequenceStart(const QString& text, qsizetype index);

// The range widened to whole sequences. An empty range inside the text widens to the sequence
// it stands at; an empty range at the end stays empty.
TextRange rangeCovering(const QString& text, TextRange range);

qsizetype count(QStringView text);

// The nearest sequence boundary strictly before (after) index; 0 (the text length) at the edges.
qsizetype previousBoundary(const QString& text, qsizetype index);
qsizetype nextBoundary(const QString& text, qsizetype index);

} // namespace ComposedCharacters
} // namespace bw
