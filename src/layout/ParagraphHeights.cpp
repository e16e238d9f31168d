/*
 * Finds tops and paragraphs from a vector of heights with a movable hole and a Fenwick tree of
 * sums over blocks of 64 places. Callers count by index and the storage by slot, with slotOf()
 * stepping over the hole. Single places change through put(), which keeps the tree in step;
 * assign() and widenHole() rebuild it instead.
 */
#include "layout/ParagraphHeights.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bw {

namespace {

constexpr qreal unitsPerPoint = 16777216; // 2^24: any sum of a column converts back exactly

qint64 unitsOf(qreal height)
{
    return std::llround(height * unitsPerPoint);
}

qreal pointsOf(qint64 units)
{
    return qreal(units) / unitsPerPoint;
}

} // namespace

void ParagraphHeights::assign(std::vector<qreal> heights)
{
    m_slots.clear();
    m_slots.reserve(heights.size());
    for (const qreal height : heights)
        m_slots.push_back({height, unitsOf(height)});
    m_gap = m_slots.size();
    m_hole = 0;
    rebuildTree();
}

void ParagraphHeights::set(size_t index, qreal height)
{
    put(slotOf(index), {height, unitsOf(height)});
}

void ParagraphHeights::splice(size_t first, size_t removed, const std::vector<qreal>& inserted)
{
    // With first 4, removed 2 and a hole of 3, the hole goes to 6, then becomes 5 places at 4; one
    // inserted height leaves 4 places at 5.
    moveHoleTo(first + removed);
    // The replaced places join the hole, and the inserted heights fill it from its start.
    for (size_t slot = first; slot < first + removed; ++slot)
        put(slot, {});
    m_gap = first;
    m_hole += removed;
    if (m_hole < inserted.size())
        widenHole(inserted.size() - m_hole);
    for (const qreal height : inserted)
        put(m_gap++, {height, unitsOf(height)});
    m_hole -= inserted.size();
}

qreal ParagraphHeights::top(size_t index) const
{
    // Slot 130 lies in block 2: the tree gives blocks 0 and 1, and the loop adds places 128 and
    // 129. Hole places add zero.
    const size_t slot = slotOf(index);
    const size_t block = slot / kBlock;
    qint64 units = unitsBefore(block);
    for (size_t s = block * kBlock; s < slot; ++s)
        units += m_slots[s].units;
    return pointsOf(units);
}

size_t ParagraphHeights::indexAt(qreal y) const
{
    if (size() == 0)
        return 0;
    // The last block whose top is at or above y: one with no height after it holds no paragraph.
    const size_t blocks = blockCount();
    size_t block = 0;
    qint64 units = 0;
    // Descends the tree by halving steps, taking a step while the top it leads to is not below y.
    for (size_t step = std::bit_floor(blocks); step > 0; step /= 2) {
        if (block + step <= blocks && pointsOf(units + m_tree[block + step]) <= y) {
            block += step;
            units += m_tree[block];
        }
    }
    if (block == blocks)
        return size() - 1;
    size_t found = 0;
    bool any = false;
    for (size_t s = block * kBlock; s < std::min((block + 1) * kBlock, m_slots.size()); ++s) {
        if (s >= m_gap && s < m_gap + m_hole)
            continue;
        if (pointsOf(units) > y)
            break;
        // Going on at equal tops picks the last: heights 10, 0, 5 at y 10 give index 2.
        found = s;
        any = true;
        units += m_slots[s].units;
    }
    if (!any)
        return 0;
    return found < m_gap ? found : found - m_hole;
}

void ParagraphHeights::rebuildTree()
{
    const size_t blocks = blockCount();
    m_tree.assign(blocks + 1, 0);
    for (size_t s = 0; s < m_slots.size(); ++s)
        m_tree[s / kBlock + 1] += m_slots[s].units;
    // Each node passes its sum to the next one covering it, found by adding its lowest set bit.
    // Block sums 5, 7, 2 become 5, 12, 2, so the sum before block 3 is 2 + 12.
    for (size_t i = 1; i <= blocks; ++i) {
        const size_t parent = i + (i & (~i + 1));
        if (parent <= blocks)
            m_tree[parent] += m_tree[i];
    }
}

void ParagraphHeights::addToBlock(size_t block, qint64 units)
{
    if (units == 0)
        return;
    for (size_t i = block + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += units;
}

qint64 ParagraphHeights::unitsBefore(size_t block) const
{
    qint64 units = 0;
    for (size_t i = block; i > 0; i -= i & (~i + 1))
        units += m_tree[i];
    return units;
}

void ParagraphHeights::put(size_t slot, Slot value)
{
    // The difference needs the old units, so the tree is changed before the slot is overwritten.
    addToBlock(slot / kBlock, value.units - m_slots[slot].units);
    m_slots[slot] = value;
}

void ParagraphHeights::moveHoleTo(size_t index)
{
    // An empty hole is only a position, so no height has to move.
    if (m_hole == 0) {
        m_gap = index;
        return;
    }
    // Each place the hole passes takes the height of the one on its other side.
    while (m_gap > index) {
        --m_gap;
        const Slot moving = m_slots[m_gap];
        put(m_gap, {});
        put(m_gap + m_hole, moving);
    }
    while (m_gap < index) {
        const Slot moving = m_slots[m_gap + m_hole];
        put(m_gap + m_hole, {});
        put(m_gap, moving);
        ++m_gap;
    }
}

void ParagraphHeights::widenHole(size_t atLeast)
{
    // Grown in proportion, so that paragraphs made one after another rebuild the sums rarely.
    const size_t added = std::max(atLeast, size() / 8 + 16);
    m_slots.insert(m_slots.begin() + qsizetype(m_gap + m_hole), added, Slot{});
    m_hole += added;
    // The insertion shifts later places across block borders, so no old sum can be kept. At 800
    // paragraphs, a shortage of 1 adds 116 places.
    rebuildTree();
}

} // namespace bw
