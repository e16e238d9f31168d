#pragma once

#include "text/TextChange.h"

#include <optional>
#include <vector>

namespace bw {

class AttributedText;

// Follows one AttributedText from revision to revision: a layout, a caret or a set of marks each
// keep their own reader and catch up when they next look at the text.
class TextChangeReader {
public:
    // Starts at the text's present revision.
    explicit TextChangeReader(const AttributedText* text);

    const AttributedText* text() const { return m_text; }
    quint64 revision() const { return m_revision; }
    bool isCurrent() const;
    // Whether the characters changed since the last read: attribute changes aside.
    bool charactersChanged() const;

    // The changes since the last read, oldest first, and moves on to the text's revision. Nothing
    // when the text no longer knows them all: then everything has to be taken as changed.
    std::optional<std::vector<TextChange>> read();
    // Moves on to the text's revision without reading, after taking the whole text afresh.
    void skipToCurrent();

private:
    const AttributedText* m_text;
    quint64 m_revision;
};

} // namespace bw
