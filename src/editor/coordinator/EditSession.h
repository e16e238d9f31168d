#pragma once

#include "editor/coordinator/EditFilter.h"
#include "editor/view/DecidedChange.h"
#include "editor/view/Presentation.h"
#include "engine/EngineUpdate.h"

#include <QString>

#include <optional>

namespace bw {

class DocumentEngine;

// Takes one proposed change or selection to the engine: asks the editing rules what it becomes
// (and, when they make another edit in its place, asks them again about that edit), makes the
// outcome through the engine, places the selection after it and answers what the step changed for
// the presenter. It never reaches a view: what the view shows comes in as a scene.
class EditSession {
public:
    // What the view shows while the change is decided.
    struct Scene {
        TextRange selection;
        std::optional<qsizetype> floor;
        // None while an input method composes.
        const HiddenMarkdown* map = nullptr;
        // Shift+Left or Shift+Right: only the end that moved is adjusted.
        bool extendingByCharacter = false;
    };
    struct Outcome {
        // None when refused.
        std::optional<DecidedChange> decided;
        // The refusal wants a beep (a refused undo or redo beeps in the view instead).
        bool beeps = false;
        // The decided change is a rule's edit, or the caller's own: its selection stands as given.
        bool own = false;
    };
    // A step made: the engine's update and what the view is to show of it.
    struct Step {
        EngineUpdate update;
        Presentation presentation;
    };

    EditSession(DocumentEngine& engine, TypingPast& typing, const InputHandlers& handlers)
        : m_engine(engine)
        , m_typing(typing)
        , m_handlers(handlers)
    {
    }

    // Own when the change is the editor's edit, which no rule rewrites.
    Outcome decide(const Scene& scene, ProposedChange change, EditKind kind, bool own) const;
    // Makes a decided change. The selection after an undo, a redo, typed text or an own change
    // stands as given (mapping would move what was placed on purpose) but for a caret before a
    // line's hidden mark; that of a change that only moves the selection is kept out of hidden
    // markup.
    Step make(const Scene& scene, const Outcome& outcome);
    // Selects: as given when the selection stands, but for a caret before a line's hidden mark,
    // else out of hidden markup; never below the floor.
    Step select(const Scene& scene, TextRange selection, bool stands);
    // The edit fits the text: its ranges lie in it and cut no character in half.
    static bool fits(const QString& text, const ProposedChange& edit);

private:
    TextRange placed(const Scene& scene, TextRange selection, const HiddenMarkdown* map) const;
    // A caret placed at a line's start, before hidden markup that opens the line (a heading's
    // "# ", a screenplay's forcing mark), goes after it as a click puts it: typed there, a
    // character would go before the mark and undo it. Asks the engine's map, of the text after the
    // step; not while an input method composes, when the view shows no map.
    TextRange pastLineMark(TextRange selection, bool mapped) const;
    // Tells the engine the selection unless it holds it already; the typing past follows it.
    void takeSelection(Step& step, TextRange selection);

    DocumentEngine& m_engine;
    TypingPast& m_typing;
    const InputHandlers& m_handlers;
};

} // namespace bw
