#pragma once

#include "text/TextRange.h"

#include <optional>

namespace bw {

struct HiddenMarkdown;

// Where a proposed caret or selection comes to rest: never inside hidden markup, never before the
// editing floor.
namespace SelectionMapping {

struct Input {
    TextRange old;
    TextRange proposed;
    // Absent while a change awaits its restyle or an input method composes, and while the
    // coordinator sets the selection itself.
    const HiddenMarkdown* map = nullptr;
    // Shift+Left or Shift+Right: only the end that moved is adjusted.
    bool extendingByCharacter = false;
    std::optional<qsizetype> floor;
    // Whether the move was a character's (Left or Right, with or without Shift), or one made by
    // an edit: only those go on past hidden text they alone crossed.
    bool byCharacter = true;
    // Shift with another move key (Home, End, a line, a word): the end that moved rests beside
    // hidden markers, so a line's selection leaves its heading or quote mark out.
    bool extendingByKey = false;
};

TextRange map(const Input& input);

} // namespace SelectionMapping
} // namespace bw
