#pragma once

#include <QtGlobal>

namespace bw {

// A caret position with its affinity: at a soft wrap the same position is both the end of one
// visual line and the start of the next, and upstream puts the caret at the end of the first.
struct TextCaret {
    qsizetype position = 0;
    bool upstream = false;

    friend bool operator==(const TextCaret&, const TextCaret&) = default;
};

} // namespace bw
