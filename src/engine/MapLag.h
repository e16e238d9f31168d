#pragma once

#include "text/TextChange.h"
#include "text/TextRange.h"

#include <QtGlobal>

#include <vector>

namespace bw {

// What the map of hidden markup lags behind by: the stretches styled afresh since it was built,
// each with the shift of the text at its end, in the text as it is now. They are kept apart, so
// that a caret jump or a slice far from the last key does not make the map be read again in
// between; a stretch is joined with those it meets.
class MapLag {
public:
    struct Stretch {
        TextRange range;
        qsizetype shift = 0;
        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    // Moves the stretches past the change and joins those it meets with what it put there.
    void follow(const TextChange& change);
    // A stretch styled afresh in the text as it is now.
    void add(TextRange restyled);
    // Sorted and apart; each shift is of the text past its own stretch alone.
    const std::vector<Stretch>& stretches() const { return m_stretches; }

private:
    // Past this many, the nearest stretches are joined: the map is then updated a few times, not
    // once for every stretch a long run of steps left apart.
    static constexpr size_t mostStretches = 16;

    void join(Stretch stretch);
    void joinNearest();

    std::vector<Stretch> m_stretches;
};

} // namespace bw
