#pragma once

#include "engine/EditStep.h"

#include <optional>
#include <vector>

namespace bw {

// A document's undo and redo steps, recorded by its engine as each change is made. Consecutive
// typing folds into one step and so do consecutive deletions, until the run ends: a caret move, a
// typed line break, another kind of change. Undo and redo are asked for their step first and take
// it only once its change was made, so a refused undo leaves both stacks as they were.
class EditHistory {
public:
    // Records a change about to be made to text (the text as it still is).
    void record(const std::vector<TextReplacement>& replacements, const QString& text, EditKind kind,
        TextRange selectionBefore, TextRange selectionAfter);
    // The next change starts a step of its own.
    void endRun() { m_runOpen = false; }
    void clear();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    const EditStep* nextUndo() const { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const EditStep* nextRedo() const { return m_redo.empty() ? nullptr : &m_redo.back(); }
    // Moves the step once its change was made.
    void undone();
    void redone();

    // Whether a change of that kind, with that text, continues the open run.
    static bool continuesRun(EditKind previous, EditKind kind, const std::vector<TextReplacement>& replacements);

private:
    std::vector<EditStep> m_undo;
    std::vector<EditStep> m_redo;
    bool m_runOpen = false;
};

} // namespace bw
