#pragma once

#include "text/ProposedChange.h"

#include <QString>

#include <optional>

namespace bw {

// Return in a screenplay shown styled: a blank line between elements, one line break where the
// next line belongs to the same element group (after a character cue, in the title page).
namespace ScreenplayInputHandler {

std::optional<ProposedChange> newline(const QString& text, TextRange selection);

} // namespace ScreenplayInputHandler
} // namespace bw
