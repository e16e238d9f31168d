#pragma once

#include "engine/HiddenMarkdown.h"

#include <optional>

namespace bw {

// The editor's one pending style between keystrokes: spaces typed at the end of a styled span go
// behind its hidden closing markers, which are held, and the next word on the line takes them
// along. The held markers are absolute positions, so any text change other than the edit this
// answered last (an undo, a command, an outside change) drops them: they can never move text
// that has shifted under them.
class TypingPast {
public:
    // The edit to apply in place of the keystroke, or nothing for the ordinary path.
    std::optional<ProposedChange> keystroke(
        const HiddenMarkdown& map, const QString& typing, TextRange at, TextRange selection);

    // Every change of the text, once made.
    void textChanged(TextRange range, const QString& replacement);
    // Every change of the selection.
    void selectionChanged(TextRange selection);
    // Asked by a formatting command before it styles: true when the held markers hold the marker,
    // in which case the marker leaves the hold and the command does nothing else.
    bool releases(const QString& marker, const QString& text);
    // Asked next: the caret a formatting command moves to, past closing markers that run together
    // with the marker among them, holding the markers of the styles still on.
    std::optional<qsizetype> closes(const HiddenMarkdown& map, const QString& marker, TextRange selection);

    const std::optional<HiddenMarkdown::PendingStyle>& pending() const { return m_pending; }

private:
    void drop();

    std::optional<HiddenMarkdown::PendingStyle> m_pending;
    // The edit answered last and not yet seen made.
    std::optional<ProposedChange> m_answered;
};

} // namespace bw
