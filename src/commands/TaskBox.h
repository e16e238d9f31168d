#pragma once

#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw::TaskBox {

// Ticks the task box of the line holding the location, or clears it: the whole mark, however
// many units it takes (an emoji, an accented letter), becomes "x" or a space. A selection after
// the box moves with the text. None when the line has no box.
std::optional<ProposedChange> toggled(const QString& text, qsizetype lineLocation, TextRange selection);

} // namespace bw::TaskBox
