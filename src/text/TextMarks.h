#pragma once

#include "text/TextChangeReader.h"
#include "text/TextRange.h"

#include <vector>

namespace bw {

class AttributedText;

// Marks laid over a text that are not its own attributes (misspelled words, find matches): drawn
// at paint time, so restyling never touches them. They follow the text's changes when next read:
// a mark the change touched is dropped (its words must be looked at again), later ones move.
class TextMarks {
public:
    explicit TextMarks(const AttributedText* text);

    // Sorted by location.
    const std::vector<TextRange>& ranges();
    void add(TextRange range);
    // Marks of the text as it is now, in any order.
    void replace(std::vector<TextRange> ranges);
    void clear();

private:
    void catchUp();

    TextChangeReader m_reader;
    std::vector<TextRange> m_ranges;
};

} // namespace bw
