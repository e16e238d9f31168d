#pragma once

#include "engine/EditKind.h"
#include "text/ProposedChange.h"

namespace bw {

// The change a view's client decided to make for a proposed one: the same change, or the edit it
// stands for. One without replacements only moves the selection.
struct DecidedChange {
    ProposedChange change;
    EditKind kind = EditKind::typing;
};

} // namespace bw
