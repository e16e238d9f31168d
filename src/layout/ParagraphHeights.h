#pragma once

#include <QtGlobal>

#include <vector>

namespace bw {

// The heights of a column's paragraphs, with the top of any paragraph and the paragraph at any y
// found without summing every height before it.
//
// Tops are summed in whole units of 2^-24 point, each height rounded to them: integer sums do not
// depend on their order or grouping, so equal heights give bit-equal tops however they were
// reached, and the sums of blocks need not be redone when paragraphs come or go before them. The
// heights are kept with a hole of spare places that follows the edits, so that a paragraph made
// or joined moves only the places between the edit and the last one, and the block sums are a
// Fenwick tree over the places: a change costs the logarithm of the paragraph count.
class ParagraphHeights {
public:
    size_t size() const { return m_slots.size() - m_hole; }
    qreal operator[](size_t index) const { return m_slots[slotOf(index)].height; }

    void assign(std::vector<qreal> heights);
    void set(size_t index, qreal height);
    // Replaces the heights first … first + removed − 1 with inserted.
    void splice(size_t first, size_t removed, const std::vector<qreal>& inserted);

    // The sum of the heights before the index (the total at size()).
    qreal top(size_t index) const;
    qreal total() const { return top(size()); }
    // The last paragraph whose top is at or above y; 0 above the first.
    size_t indexAt(qreal y) const;

private:
    static constexpr size_t kBlock = 64;

    struct Slot {
        qreal height = 0;
        // The height in units; 0 in the hole.
        qint64 units = 0;
    };

    size_t slotOf(size_t index) const { return index < m_gap ? index : index + m_hole; }
    size_t blockCount() const { return (m_slots.size() + kBlock - 1) / kBlock; }
    // Rebuilds the block sums from the places.
    void rebuildTree();
    void addToBlock(size_t block, qint64 units);
    // The units of the blocks before this one.
    qint64 unitsBefore(size_t block) const;
    void put(size_t slot, Slot value);
    void moveHoleTo(size_t index);
    void widenHole(size_t atLeast);

    std::vector<Slot> m_slots;
    // m_hole spare places stand at m_gap.
    size_t m_gap = 0;
    size_t m_hole = 0;
    // The Fenwick tree of the blocks' units, 1-based.
    std::vector<qint64> m_tree{0};
};

} // namespace bw
