#include "layout/ParagraphHeights.h"

#include <algorithm>

namespace bw {

void ParagraphHeights::assign(std::vector<qreal> heights)
{
    m_heights = std::move(heights);
    resizeBlocks(0);
}

void ParagraphHeights::set(size_t index, qreal height)
{
    if (m_heights[index] == height)
        return;
    m_heights[index] = height;
    markChanged(index);
}

void ParagraphHeights::splice(size_t first, size_t removed, const std::vector<qreal>& inserted)
{
    if (removed == inserted.size()) {
        for (size_t k = 0; k < removed; ++k)
            set(first + k, inserted[k]);
        return;
    }
    const auto at = m_heights.erase(m_heights.begin() + qsizetype(first), m_heights.begin() + qsizetype(first + removed));
    m_heights.insert(at, inserted.begin(), inserted.end());
    resizeBlocks(first);
}

void ParagraphHeights::resizeBlocks(size_t firstChanged)
{
    // Every block from the change on holds other paragraphs now.
    const size_t blocks = blockCount();
    const size_t firstBlock = firstChanged / kBlock;
    m_blockSums.resize(blocks);
    m_blockChanged.resize(blocks);
    std::fill(m_blockChanged.begin() + qsizetype(std::min(firstBlock, blocks)), m_blockChanged.end(), true);
    m_blockTops.resize(blocks + 1);
    m_currentTops = std::min(m_currentTops, firstBlock);
}

void ParagraphHeights::markChanged(size_t index)
{
    const size_t block = index / kBlock;
    m_blockChanged[block] = true;
    m_currentTops = std::min(m_currentTops, block);
}

void ParagraphHeights::refreshTops(size_t block) const
{
    for (; m_currentTops < block; ++m_currentTops) {
        const size_t b = m_currentTops;
        if (m_blockChanged[b]) {
            qreal sum = 0;
            for (size_t i = b * kBlock; i < std::min((b + 1) * kBlock, m_heights.size()); ++i)
                sum += m_heights[i];
            m_blockSums[b] = sum;
            m_blockChanged[b] = false;
        }
        m_blockTops[b + 1] = m_blockTops[b] + m_blockSums[b];
    }
}

qreal ParagraphHeights::top(size_t index) const
{
    const size_t block = index / kBlock;
    refreshTops(block);
    qreal top = m_blockTops[block];
    for (size_t i = block * kBlock; i < index; ++i)
        top += m_heights[i];
    return top;
}

size_t ParagraphHeights::indexAt(qreal y) const
{
    const size_t blocks = blockCount();
    if (blocks == 0)
        return 0;
    refreshTops(blocks);
    const auto after = std::upper_bound(m_blockTops.begin(), m_blockTops.begin() + qsizetype(blocks), y);
    const size_t block = after == m_blockTops.begin() ? 0 : size_t(after - m_blockTops.begin() - 1);
    size_t index = block * kBlock;
    const size_t end = std::min((block + 1) * kBlock, m_heights.size());
    for (qreal top = m_blockTops[block]; index + 1 < end && top + m_heights[index] <= y; ++index)
        top += m_heights[index];
    return index;
}

} // namespace bw
