#pragma once

#include "document/markdown/LineIndex.h"

#include <vector>

namespace bw::test {

// Every line start of the index, in order, to compare whole indexes.
inline std::vector<qsizetype> lineStarts(const LineIndex& index)
{
    std::vector<qsizetype> starts;
    for (int line = 1; line <= index.lineCount(); ++line)
        starts.push_back(index.lineStart(line));
    return starts;
}

} // namespace bw::test
