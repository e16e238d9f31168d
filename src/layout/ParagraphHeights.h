#pragma once

#include <QtGlobal>

#include <vector>

namespace bw {

// The heights of a column's paragraphs, with the top of any paragraph and the paragraph at any y
// found without summing every height before it: the sums of blocks of paragraphs are kept and
// brought up to date lazily. A top is always summed in the same order, so equal heights give equal
// tops however they were reached.
class ParagraphHeights {
public:
    size_t size() const { return m_heights.size(); }
    qreal operator[](size_t index) const { return m_heights[index]; }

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

    size_t blockCount() const { return (m_heights.size() + kBlock - 1) / kBlock; }
    void resizeBlocks(size_t firstChanged);
    void markChanged(size_t index);
    // Makes the tops of the blocks up to and including this one current.
    void refreshTops(size_t block) const;

    std::vector<qreal> m_heights;
    mutable std::vector<qreal> m_blockSums;
    mutable std::vector<bool> m_blockChanged;
    // The top of each block, and one past the last: current up to m_currentTops.
    mutable std::vector<qreal> m_blockTops{0};
    mutable size_t m_currentTops = 0;
};

} // namespace bw
