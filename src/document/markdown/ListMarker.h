#pragma once

#include "text/TextRange.h"

#include <QtGlobal>

#include <optional>

namespace bw {

// The list marker, and the task box after it, of one line.
struct ListMarker {
    enum class Kind { bullet, ordered };

    qsizetype lineStart = 0;
    // Spaces and tabs before the marker, each counting 1.
    qsizetype indent = 0;
    qsizetype markerStart = 0;
    // The marker with the one space after it.
    TextRange markerRange;
    Kind kind = Kind::bullet;
    // An ordered marker's digits, when they fit.
    std::optional<qint64> number;
    // The box's "[", 0 without a box.
    qsizetype boxStart = 0;
    // The box's mark and "]", {0, 0} without a box.
    TextRange boxTail;
    // Absent without a box; true for any mark but a space.
    std::optional<bool> checked;
    qsizetype contentStart = 0;
    // Before the line terminator.
    qsizetype contentsEnd = 0;

    friend bool operator==(const ListMarker&, const ListMarker&) = default;
};

} // namespace bw
