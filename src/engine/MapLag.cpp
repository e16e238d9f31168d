/*
 * Keeps a sorted list of separate stretches, each with the shift of the text past it. follow()
 * carries the list across a change, taking into one stretch what the change meets, while add()
 * brings a range in with no shift. Both end in join(), which puts the stretch in its place and has
 * joinNearest() shorten a list grown too long.
 */
#include "engine/MapLag.h"

#include <algorithm>

namespace bw {

void MapLag::follow(const TextChange& change)
{
    std::vector<Stretch> moved;
    Stretch made{change.range, change.changeInLength()};
    for (Stretch stretch : m_stretches) {
        if (stretch.range.max() < change.range.location) {
            moved.push_back(stretch);
        } else if (stretch.range.location > change.oldEnd()) {
            stretch.range.location += change.changeInLength();
            moved.push_back(stretch);
        } else {
            // What the change cut into is styled afresh with it; the text past both moves by both.
            const qsizetype end = std::max(stretch.range.max() + change.changeInLength(), made.range.max());
            // Typing 3 characters at 10 into a stretch from 5 to 13 with shift 2 gives one from 5
            // to 16 with shift 5.
            made.range.location = std::min(made.range.location, stretch.range.location);
            made.range.length = end - made.range.location;
            made.shift += stretch.shift;
        }
    }
    m_stretches = std::move(moved);
    join(made);
}

void MapLag::add(TextRange restyled)
{
    join({restyled, 0});
}

void MapLag::join(Stretch stretch)
{
    std::vector<Stretch> joined;
    // One pass is enough: the stored stretches are apart, so growing by one cannot reach another
    // already passed over.
    for (const Stretch& other : m_stretches) {
        if (other.range.max() < stretch.range.location || other.range.location > stretch.range.max()) {
            joined.push_back(other);
            continue;
        }
        stretch.range = stretch.range.unionWith(other.range);
        stretch.shift += other.shift;
    }
    const auto at = std::partition_point(joined.begin(), joined.end(),
        [&](const Stretch& other) { return other.range.location < stretch.range.location; });
    joined.insert(at, stretch);
    m_stretches = std::move(joined);
    if (m_stretches.size() > mostStretches)
        joinNearest();
}

void MapLag::joinNearest()
{
    size_t nearest = 0;
    // The strict comparison lets the first of equal gaps win.
    for (size_t i = 1; i + 1 < m_stretches.size(); ++i)
        if (m_stretches[i + 1].range.location - m_stretches[i].range.max()
            < m_stretches[nearest + 1].range.location - m_stretches[nearest].range.max())
            nearest = i;
    Stretch& first = m_stretches[nearest];
    const Stretch& second = m_stretches[nearest + 1];
    first.range = first.range.unionWith(second.range);
    first.shift += second.shift;
    m_stretches.erase(m_stretches.begin() + std::ptrdiff_t(nearest + 1));
}

} // namespace bw
