#pragma once

#include "platform/TextRange.h"

namespace bw {

// A task box drawn by the list pass.
struct Checkbox {
    // The character the user clicks to toggle the box.
    TextRange hitRange;
    bool checked = false;

    friend bool operator==(const Checkbox&, const Checkbox&) = default;
};

} // namespace bw
