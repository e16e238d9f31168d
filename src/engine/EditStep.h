#pragma once

#include "engine/EditKind.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// One undoable step: what the text was and became in each place it changed, and the selection
// before and after. Later changes of the same run fold into it, so however many changes it holds
// it undoes and redoes as one change of the whole text.
struct EditStep {
    // One changed place: its range in the text before the step, and what it held and holds.
    struct Piece {
        TextRange before;
        QString oldText;
        QString newText;

        friend bool operator==(const Piece&, const Piece&) = default;
    };

    // Ascending and apart, in the text before the step.
    std::vector<Piece> pieces;
    TextRange selectionBefore;
    TextRange selectionAfter;
    EditKind kind = EditKind::typing;

    // The step of a change made to text (the text before it); its replacements ascending and apart,
    // as every change is.
    static EditStep of(const std::vector<TextReplacement>& replacements, const QString& text, EditKind kind,
        TextRange selectionBefore, TextRange selectionAfter);

    // Folds a change made after this step into it; text is the text before that change.
    void fold(const std::vector<TextReplacement>& replacements, const QString& text, TextRange selectionAfter);

    // The change that gives back the text and selection from before the step, and the one that
    // makes the step again.
    ProposedChange undoChange() const;
    ProposedChange redoChange() const;

    friend bool operator==(const EditStep&, const EditStep&) = default;
};

} // namespace bw
