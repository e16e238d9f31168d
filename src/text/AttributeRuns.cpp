/*
 * Stores the attribute runs in one vector with a gap of unused slots, so edits close together
 * shift few runs. Callers number runs as if the gap were not there, and slot lookup skips over it.
 * A replacement finds the affected runs, builds the pieces that take their place and then either
 * overwrites them or moves the gap there and fills it. Starts before the gap count from the
 * beginning of the text and those after it from the end, so the text length may change only while
 * no run is between the two forms.
 */
#include "text/AttributeRuns.h"

#include <algorithm>
#include <utility>

namespace bw {

// The gap begins empty and behind the last run, which makes the given absolute starts valid as
// they are.
AttributeRuns::AttributeRuns(std::vector<Run> runs, qsizetype textLength)
    : m_slots(std::move(runs))
    , m_gapStart(m_slots.size())
    , m_gapEnd(m_slots.size())
    , m_textLength(textLength)
{
}

AttributeRuns::AttributeRuns(AttributeRuns&& other) noexcept
    : m_slots(std::move(other.m_slots))
    , m_gapStart(std::exchange(other.m_gapStart, 0))
    , m_gapEnd(std::exchange(other.m_gapEnd, 0))
    , m_textLength(std::exchange(other.m_textLength, 0))
{
    // A moved-from vector has no promised content. Clearing it, with both gap ends at 0, leaves
    // the source a valid empty text.
    other.m_slots.clear();
}

AttributeRuns& AttributeRuns::operator=(AttributeRuns&& other) noexcept
{
    if (this != &other) {
        m_slots = std::move(other.m_slots);
        other.m_slots.clear();
        m_gapStart = std::exchange(other.m_gapStart, 0);
        m_gapEnd = std::exchange(other.m_gapEnd, 0);
        m_textLength = std::exchange(other.m_textLength, 0);
    }
    return *this;
}

bool AttributeRuns::sameAttributes(
    const std::shared_ptr<const TextAttributes>& a, const std::shared_ptr<const TextAttributes>& b)
{
    return a == b || *a == *b;
}

qsizetype AttributeRuns::start(size_t run) const
{
    // A run after the gap stores a negative start: -2 in a text of 10 units means position 8.
    return run < m_gapStart ? m_slots[run].start : m_slots[slot(run)].start + m_textLength;
}

size_t AttributeRuns::find(qsizetype index) const
{
    const auto startsAfter = [](qsizetype i, const Run& run) { return i < run.start; };
    const auto afterGap = m_slots.begin() + qsizetype(m_gapEnd);
    const qsizetype fromEnd = index - m_textLength;
    // The first run after the gap decides which side to search, and the index is converted to that
    // side's form. In a text of 10 units with that run stored as -3, index 8 becomes -2 and lies
    // after the gap, while index 6 becomes -4 and lies before it.
    if (afterGap != m_slots.end() && afterGap->start <= fromEnd) {
        const auto after = std::upper_bound(afterGap, m_slots.end(), fromEnd, startsAfter);
        return size_t(after - afterGap) - 1 + m_gapStart;
    }
    const auto beforeGap = m_slots.begin();
    const auto after = std::upper_bound(beforeGap, beforeGap + qsizetype(m_gapStart), index, startsAfter);
    return after == beforeGap ? 0 : size_t(after - beforeGap) - 1;
}

void AttributeRuns::replace(TextRange range, qsizetype replacementLength, const std::vector<Run>& inserted)
{
    // The run reaching into the range from before keeps its head and the one reaching out of it
    // its tail; the runs first … last - 1 give way to the pieces.
    const bool hasHead = range.location > 0;
    const bool hasTail = range.max() < m_textLength;
    // Both neighbours are included so that equal attributes can merge across the edges. With runs
    // at 0, 4 and 7 in 10 units, replacing 3 units at 5 finds first = 1 and last = 3, and one new
    // run gives pieces at 4, 5 and 8.
    const size_t first = hasHead ? find(range.location - 1) : 0;
    const size_t last = hasTail ? find(range.max()) + 1 : size();
    std::vector<Run> pieces;
    pieces.reserve(inserted.size() + 2);
    const auto append = [&](qsizetype start, const std::shared_ptr<const TextAttributes>& attributes) {
        // Skipping a piece equal to the one before keeps neighbours different. The outermost
        // pieces carry the attributes of the old outer runs, so the runs beyond them need no
        // check.
        if (pieces.empty() || !sameAttributes(pieces.back().attributes, attributes))
            pieces.push_back({start, attributes});
    };
    if (hasHead)
        append(start(first), attributes(first));
    for (const Run& run : inserted)
        append(run.start, run.attributes);
    if (hasTail)
        append(range.location + replacementLength, attributes(last - 1));

    // A restyle that keeps the number of runs, as most do, rewrites them where they are.
    if (replacementLength == range.length && pieces.size() == last - first) {
        for (size_t run = first; run < last; ++run) {
            Run& piece = pieces[run - first];
            m_slots[slot(run)]
                = {run < m_gapStart ? piece.start : piece.start - m_textLength, std::move(piece.attributes)};
        }
        return;
    }
    // Must run before the text length changes, because runs crossing the gap are converted with
    // the old length. Afterwards the dropped runs lie directly before the gap, and lowering its
    // start takes them in.
    moveGapTo(last);
    m_gapStart = first;
    // Slots in the gap would otherwise keep their attributes alive until overwritten.
    for (size_t dropped = m_gapStart; dropped < last; ++dropped)
        m_slots[dropped].attributes.reset();
    // Moves all runs after the gap at once, as their starts count from the end.
    m_textLength += replacementLength - range.length;
    if (m_gapEnd - m_gapStart < pieces.size())
        widenGap(pieces.size());
    for (Run& piece : pieces)
        m_slots[m_gapStart++] = std::move(piece);
    // Shrinks only at a quarter full and then leaves twice the runs, so edits around the limit
    // don't resize each time: 64 slots with 15 runs become 30.
    if (m_slots.size() > 16 && size() * 4 < m_slots.size())
        narrowGap();
}

void AttributeRuns::moveGapTo(size_t run)
{
    // Runs crossing the gap trade an absolute start for one relative to the end, or back.
    while (m_gapStart > run) {
        // When the gap is empty both references name the same slot; only the start changes then,
        // as a shared_ptr moved onto itself keeps its value.
        Run& from = m_slots[--m_gapStart];
        Run& to = m_slots[--m_gapEnd];
        to.start = from.start - m_textLength;
        to.attributes = std::move(from.attributes);
    }
    while (m_gapStart < run) {
        Run& from = m_slots[m_gapEnd++];
        Run& to = m_slots[m_gapStart++];
        to.start = from.start + m_textLength;
        to.attributes = std::move(from.attributes);
    }
}

// After the runs have shrunk to a quarter of the slots, half of the slots are given back.
void AttributeRuns::narrowGap()
{
    const size_t afterGap = m_slots.size() - m_gapEnd;
    std::vector<Run> narrowed(std::max<size_t>(16, size() * 2));
    std::move(m_slots.begin(), m_slots.begin() + qsizetype(m_gapStart), narrowed.begin());
    std::move(m_slots.begin() + qsizetype(m_gapEnd), m_slots.end(), narrowed.end() - qsizetype(afterGap));
    m_gapEnd = narrowed.size() - afterGap;
    m_slots = std::move(narrowed);
}

void AttributeRuns::widenGap(size_t least)
{
    const size_t afterGap = m_slots.size() - m_gapEnd;
    // Doubling spreads the cost of growth over many insertions, and the last term guarantees room
    // for the asked runs when doubling is not enough.
    m_slots.resize(std::max({size_t(16), m_slots.size() * 2, size() + least}));
    const auto end = m_slots.begin() + qsizetype(m_gapEnd + afterGap);
    // Old and new places may overlap, so the runs are moved from the last one back.
    std::move_backward(m_slots.begin() + qsizetype(m_gapEnd), end, m_slots.end());
    m_gapEnd = m_slots.size() - afterGap;
}

} // namespace bw
