#pragma once

#include "editor/input/EditCommand.h"
#include "text/PositionedList.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

class InputHandlers;
struct HiddenMarkdown;

// Which handler takes Return, Tab, back-tab, delete-backward and a line break, and what it
// answers. Pure: the coordinator carries the answer out.
namespace KeyRouting {

struct Input {
    EditCommand command;
    bool shift = false;
    const QString& text;
    TextRange selection;
    bool screenplay = false;
    bool showsMarkdown = false;
    // Absent while a change awaits its restyle or an input method composes.
    const HiddenMarkdown* map = nullptr;
    // The last styling's code ranges, where no paragraph rule applies; none counts as no code.
    const PositionedRanges* code = nullptr;
};

struct Route {
    enum class Action {
        // The view does its own thing.
        none,
        // Handled, and nothing changes.
        nothing,
        // A table's answer: a move when it changes no text, else a command.
        table,
        // "\n" typed over `change`'s only range; the caret after it when it went in there.
        lineBreak,
        // Handled by moving the caret to `change`'s selection.
        moveCaret,
        // A handler's edit, applied as one change.
        apply,
    };
    Action action = Action::none;
    ProposedChange change;

    friend bool operator==(const Route&, const Route&) = default;
};

// Where a newline goes: past the hidden closing markers the caret sits before, so that a newline
// at the end of an emphasised word does not split the span.
TextRange newlinePoint(TextRange selection, const HiddenMarkdown* map, bool showsMarkdown);

Route route(const Input& input, const InputHandlers& handlers);

} // namespace KeyRouting
} // namespace bw
