#pragma once

#include "engine/EditKind.h"
#include "text/ProposedChange.h"

#include <optional>
#include <vector>

namespace bw {

class InputHandlers;
class TypingPast;
struct HiddenMarkdown;

// The decision the coordinator makes before a change reaches the text: let it through, refuse it
// with a beep, or make another edit in its place. Pure but for the pending style, whose hold the
// keystroke rules take or give.
namespace EditFilter {

struct Input {
    const std::vector<TextReplacement>& replacements;
    EditKind kind;
    const QString& text;
    TextRange selection;
    std::optional<qsizetype> floor;
    // Absent while a change awaits its restyle or an input method composes.
    const HiddenMarkdown* map = nullptr;
    // The edit is the session's own: the coordinator's, or one a rule made in place of a change.
    bool rewriting = false;
};

struct Decision {
    enum class Verdict {
        allow,
        // With the beep: the change starts before the editing floor.
        refuse,
        // Refuse the change and write `instead` as the keystroke it stands for.
        rewrite,
        // Refuse the change and apply `instead` as an edit of its own.
        apply,
    };
    Verdict verdict = Verdict::allow;
    std::optional<ProposedChange> instead;

    friend bool operator==(const Decision&, const Decision&) = default;
};

Decision decide(const Input& input, TypingPast& typing, const InputHandlers& handlers);

} // namespace EditFilter
} // namespace bw
