#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <optional>
#include <vector>

namespace bw {

// What one step of a document engine changed, for the views that draw it.
struct EngineUpdate {
    // The text's revision after the step; readers of the text catch up to it.
    quint64 revision = 0;
    // The replacements made, one each, in the order they were made.
    std::vector<TextChange> textChanges;
    // Everything the text logged in the step: the replacements and the stretches whose attributes
    // came out different (the whole text when the log no longer reaches back).
    std::vector<TextChange> changes;
    // The stretches the styler restyled (the whole text after a full pass).
    std::vector<TextRange> restyled;
    // Whether anything drawn over the text changed other than by moving with it.
    bool placementsChanged = false;
    // The selection after the step; none while nothing is selected.
    std::optional<TextRange> selection;
};

} // namespace bw
