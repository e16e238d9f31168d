#pragma once

#include "text/TextRange.h"

#include <QString>

#include <functional>

namespace bw {

// The words a spell checker looks at: word segments by the Unicode word rules, leaving out those
// without a letter (numbers, punctuation, emoji).
namespace SpellingWords {

// Visits each word that begins inside range (clamped to the text), in order; the visitor answers
// false to stop.
void forEach(const QString& text, TextRange range, const std::function<bool(TextRange word)>& visit);

// The word as dictionaries spell it: a curly apostrophe (U+2019) becomes a straight one.
QString normalized(QStringView word);

} // namespace SpellingWords
} // namespace bw
