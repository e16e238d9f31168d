#pragma once

#include "text/TextBeforeChange.h"
#include "text/TextChange.h"

#include <QString>

#include <vector>

namespace bw {

// Where a text differs from the text it started from, followed change by change: each change
// costs the size of the places it touches, never a comparison of the whole texts. Places that
// come back to what they held drop out, so undoing every change leaves no difference; other
// changes that bring the text back by moving characters about may leave places that still differ.
class TextDifference {
public:
    // No difference: the text is the one it starts from.
    TextDifference() = default;
    // The difference of one text from another, found once by comparing them.
    static TextDifference between(const QString& from, const QString& text);

    // The change between two texts: the common prefix, and the differing spans between it and
    // the common suffix.
    static TextChange changeBetween(const QString& oldText, const QString& newText);

    // A change was made: before and after are the texts on either side of it. The text before is
    // read only around the change, so it needs no copy of its own.
    void note(const TextBeforeChange& before, const TextChange& change, const QString& after);

    // Never while the texts differ.
    bool isEmpty() const { return m_places.empty(); }

private:
    // One changed place: where it stands in the text now, and what the first text held there.
    struct Place {
        TextRange range;
        QString was;
    };

    // Ascending, and apart: no two touch.
    std::vector<Place> m_places;
};

} // namespace bw
