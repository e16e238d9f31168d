#pragma once

#include "editor/view/UndoStep.h"

#include <optional>
#include <vector>

namespace bw {

// The view's undo and redo steps. Consecutive typing folds into one step and so do consecutive
// deletions, until the run ends: a caret move, a typed line break, another kind of change. Undo
// and redo are asked for their step first and take it only once its change was made, so a
// refused undo leaves both stacks as they were.
class UndoStack {
public:
    // Records a change made to text (the text before it).
    void record(const std::vector<TextReplacement>& replacements, const QString& text, TextChangeKind kind,
        TextRange selectionBefore, TextRange selectionAfter);
    // The next change starts a step of its own.
    void endRun() { m_runOpen = false; }
    void clear();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    const UndoStep* nextUndo() const { return m_undo.empty() ? nullptr : &m_undo.back(); }
    const UndoStep* nextRedo() const { return m_redo.empty() ? nullptr : &m_redo.back(); }
    // Moves the step once its change was made.
    void undone();
    void redone();

    size_t undoCount() const { return m_undo.size(); }
    size_t redoCount() const { return m_redo.size(); }

    // Whether a change of that kind, with that text, continues the open run.
    static bool continuesRun(TextChangeKind previous, TextChangeKind kind, const std::vector<TextReplacement>& replacements);

private:
    std::vector<UndoStep> m_undo;
    std::vector<UndoStep> m_redo;
    bool m_runOpen = false;
};

} // namespace bw
