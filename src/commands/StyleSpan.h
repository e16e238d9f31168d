#pragma once

#include <QtGlobal>

namespace bw {

// One styled run of the source, in UTF-16 offsets.
struct StyleSpan {
    // Where the opening marker begins.
    qsizetype open = 0;
    // Where the closing marker begins.
    qsizetype close = 0;
    // The run's text, after a highlight's colour prefix.
    qsizetype textStart = 0;
    qsizetype textEnd = 0;
    // The length of the marker as written: "_" and "~" runs are as good as "*" and "~~".
    qsizetype markerLength = 0;

    friend bool operator==(const StyleSpan&, const StyleSpan&) = default;
};

} // namespace bw
