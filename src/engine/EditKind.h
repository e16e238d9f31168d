#pragma once

namespace bw {

// Where a change of the characters comes from; the edit history folds by it and the editor's
// filter reads it.
enum class EditKind {
    typing,
    inputMethod,
    deletion,
    cut,
    paste,
    drop,
    dragMove,
    // The history's next undo or redo step: applying it moves the step across.
    undo,
    redo,
    accessibility,
    command,
    // A whole new text, as a load or a revert gives it: the history of the old text goes.
    reload,
};

} // namespace bw
