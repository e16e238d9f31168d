#pragma once

namespace bw {

// The editing keys the text view hands to the editing rules before doing its own action.
enum class EditCommand {
    // Return; with Shift, a line break.
    insertNewline,
    insertLineBreak,
    insertTab,
    insertBacktab,
    deleteBackward,
};

} // namespace bw
