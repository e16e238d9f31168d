#pragma once

#include "editor/coordinator/EditFilter.h"
#include "editor/view/DecidedChange.h"

#include <QString>

#include <optional>

namespace bw {

// Decides what one proposed change becomes: asks the editing rules, and when they make another
// edit in its place, asks them again about that edit, until one may be made or none. It reads the
// text and the selection it is given and changes nothing itself.
class EditSession {
public:
    // What the view shows while the change is decided.
    struct Scene {
        const QString& text;
        TextRange selection;
        std::optional<qsizetype> floor;
        const HiddenMarkdown* map = nullptr;
    };
    struct Outcome {
        // None when refused.
        std::optional<DecidedChange> decided;
        // The refusal wants a beep (a refused undo or redo beeps in the view instead).
        bool beeps = false;
        // The decided change is a rule's edit, or the caller's own: its selection stands as given.
        bool own = false;
    };

    EditSession(TypingPast& typing, const InputHandlers& handlers) : m_typing(typing), m_handlers(handlers) {}

    // Own when the change is the editor's edit, which no rule rewrites.
    Outcome decide(const Scene& scene, ProposedChange change, EditKind kind, bool own) const;
    // The edit fits the text: its ranges lie in it and cut no character in half.
    static bool fits(const QString& text, const ProposedChange& edit);

private:
    TypingPast& m_typing;
    const InputHandlers& m_handlers;
};

} // namespace bw
