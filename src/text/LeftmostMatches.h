#pragma once

#include <QtGlobal>

#include <optional>
#include <vector>

namespace bw {

// Every match between start and end, leftmost first and never overlapping, as a regular
// expression enumerates them: after a match the search goes on at its end, elsewhere one unit on.
// matchAt answers the match starting at a position, if any; endOf where a match ends.
template <typename Match, typename MatchAt, typename EndOf>
std::vector<Match> leftmostMatches(qsizetype start, qsizetype end, MatchAt matchAt, EndOf endOf)
{
    std::vector<Match> found;
    qsizetype position = start;
    while (position < end) {
        std::optional<Match> match = matchAt(position);
        if (match) {
            position = endOf(*match);
            found.push_back(std::move(*match));
        } else {
            ++position;
        }
    }
    return found;
}

} // namespace bw
