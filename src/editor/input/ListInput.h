#pragma once

#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw {

// Return, Tab, delete-backward and a typed space inside list items, task items and quotes. Each
// answers none for a selection that is not empty, and none where the key should do what it does
// anywhere else.
namespace ListInputHandler {

// Continues or ends the list item, or on a line that is no item, the quote.
std::optional<ProposedChange> newline(const QString& text, TextRange selection);
// Nests the item under the item above.
std::optional<ProposedChange> indent(const QString& text, TextRange selection);
// Moves the item one level out, or makes a top-level item plain text.
std::optional<ProposedChange> outdent(const QString& text, TextRange selection);
// Completes a task box typed after a bullet; the space is part of the edit.
std::optional<ProposedChange> space(const QString& text, TextRange selection);

} // namespace ListInputHandler
} // namespace bw
