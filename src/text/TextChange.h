#pragma once

#include "text/TextRange.h"

#include <optional>

namespace bw {

// One applied change of an AttributedText: new characters, or attributes that really differ.
struct TextChange {
    // The changed characters or attributes, in the text after the change.
    TextRange range;
    // The range's length before the change.
    qsizetype oldLength = 0;
    // The text's revision once this change was made.
    quint64 revision = 0;
    bool charactersChanged = false;

    qsizetype changeInLength() const { return range.length - oldLength; }
    qsizetype oldEnd() const { return range.location + oldLength; }

    // A position of the text before the change carried into the text after it. Positions inside
    // a replaced range go to its end; an insertion point at the range's start stays before it.
    qsizetype movedPosition(qsizetype position) const;
    // Where a character of the text before the change stands after it; nothing when the change
    // replaced it.
    std::optional<qsizetype> movedCharacter(qsizetype index) const;

    friend bool operator==(const TextChange&, const TextChange&) = default;
};

} // namespace bw
