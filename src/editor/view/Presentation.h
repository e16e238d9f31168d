#pragma once

#include "engine/EditKind.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

// Everything one step of the editor shows in its text view, set in one call after the step was
// made: the view takes it as it is and asks nothing back.
struct Presentation {
    // The replacements made, in their order, and the text each removed (for assistive technology;
    // empty while none listens). None when the text did not change.
    std::vector<TextReplacement> replacements;
    std::vector<QString> removed;
    bool textChanged = false;
    // The whole text was replaced, as a load or a revert does: the completion list closes, a
    // composition is dropped and the editing floor starts again at the caret.
    bool replacesAll = false;
    // The selection after the step, already placed by the editing rules; none keeps the view's.
    std::optional<TextRange> selection;
    // Brings the caret into view; the typewriter centres it whatever this says.
    bool revealCaret = false;
    // Something drawn changed beyond any stretch (the focus block, restyled text in sight): the
    // whole viewport repaints.
    bool repaint = false;
    // The stretches of the text after the step that were replaced or restyled, or whose placements
    // changed: their lines repaint with what stands beyond them (and the lines below them when
    // heights changed). Empty with a text change: the whole viewport.
    std::vector<TextRange> redrawn;
    // Placements among the redrawn stretches came or went: the repaint also reaches over where a
    // container's background stood beyond its lines, which no placement holds any more.
    bool placementsChanged = false;

    // The showing of a change about to be made to the text before it, the selection left unset.
    static Presentation ofChange(
        const QString& before, const std::vector<TextReplacement>& replacements, EditKind kind);
};

} // namespace bw
