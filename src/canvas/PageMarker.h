#pragma once

#include <QtGlobal>

namespace bw {

// Where a screenplay page begins, as the canvas draws its marker.
struct PageMarker {
    // UTF-16 offset in the text.
    qsizetype location = 0;
    int number = 0;
    // The page was begun by a forced page break.
    bool isForced = false;

    friend bool operator==(const PageMarker&, const PageMarker&) = default;
};

} // namespace bw
