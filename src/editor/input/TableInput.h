#pragma once

#include "document/markdown/PipeTable.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw::TableInputHandler {

// Return in a table adds a row after the caret's row (after the delimiter row from the header),
// and on an empty last body row leaves the table.
std::optional<ProposedChange> newline(const QString& text, TextRange selection);
// Tab selects the next cell, going on to the next row and adding one after the last.
std::optional<ProposedChange> tab(const QString& text, TextRange selection);
// Back-tab selects the cell before, going back to the row above.
std::optional<ProposedChange> backtab(const QString& text, TextRange selection);

} // namespace bw::TableInputHandler
