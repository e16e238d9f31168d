#pragma once

#include "platform/TextRange.h"

#include <QtGlobal>

namespace bw {

// One applied change of an AttributedText.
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
    // A position of the text before the change carried into the text after it: positions inside
    // a replaced range go to its end; an insertion point at the range's start stays before it.
    qsizetype movedPosition(qsizetype position) const
    {
        if (position <= range.location)
            return position;
        if (position < oldEnd())
            return range.max();
        return position + changeInLength();
    }

    friend bool operator==(const TextChange&, const TextChange&) = default;
};

} // namespace bw
