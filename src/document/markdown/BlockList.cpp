#include "document/markdown/BlockList.h"

#include <algorithm>
#include <iterator>

namespace bw {

namespace {

// A splice copies the chunks it touches and the chunk table: chunks this long keep both small.
constexpr size_t preferredChunk = 128;
// A stretch rebuilt shorter than this takes in the chunk after it, so that deletions do not leave
// a trail of tiny chunks.
constexpr size_t smallestChunk = preferredChunk / 4;

} // namespace

BlockList::BlockList(std::vector<BlockRange> blocks)
{
    appendChunks(std::move(blocks));
}

BlockRange BlockList::operator[](size_t index) const
{
    const Chunk& chunk = m_chunks[chunkHolding(index)];
    return shifted((*chunk.blocks)[index - chunk.first], chunk);
}

TextRange BlockList::range(size_t index) const
{
    const Chunk& chunk = m_chunks[chunkHolding(index)];
    const TextRange stored = (*chunk.blocks)[index - chunk.first].utf16Range;
    return {stored.location + chunk.offsetShift, stored.length};
}

BlockList BlockList::spliced(
    size_t from, size_t to, std::vector<BlockRange> replacement, qsizetype offsetShift, int lineShift) const
{
    if (m_chunks.empty())
        return BlockList(std::move(replacement));
    // Chunks [first, last) hold the replaced blocks, or the insertion point when none are replaced.
    const size_t first = chunkHolding(std::min(from, m_count - 1));
    size_t last = from == to ? first + 1 : chunkHolding(to - 1) + 1;
    const size_t rebuilt = m_chunks[last - 1].first + m_chunks[last - 1].blocks->size() - m_chunks[first].first
        - (to - from) + replacement.size();
    if (rebuilt < smallestChunk && last < m_chunks.size())
        ++last;

    const size_t stretchStart = m_chunks[first].first;
    const size_t stretchEnd = m_chunks[last - 1].first + m_chunks[last - 1].blocks->size();
    std::vector<BlockRange> stretch;
    stretch.reserve(from - stretchStart + replacement.size() + stretchEnd - to);
    for (size_t i = stretchStart; i < from; ++i)
        stretch.push_back((*this)[i]);
    std::move(replacement.begin(), replacement.end(), std::back_inserter(stretch));
    for (size_t i = to; i < stretchEnd; ++i) {
        BlockRange block = (*this)[i];
        block.utf16Range.location += offsetShift;
        block.lineOffset += lineShift;
        stretch.push_back(std::move(block));
    }

    BlockList result;
    result.m_chunks.reserve(m_chunks.size() + 2);
    result.m_chunks.assign(m_chunks.begin(), m_chunks.begin() + std::ptrdiff_t(first));
    result.m_count = stretchStart;
    result.appendChunks(std::move(stretch));
    for (size_t i = last; i < m_chunks.size(); ++i) {
        Chunk chunk = m_chunks[i];
        chunk.first = result.m_count;
        chunk.offsetShift += offsetShift;
        chunk.lineShift += lineShift;
        result.m_count += chunk.blocks->size();
        result.m_chunks.push_back(std::move(chunk));
    }
    return result;
}

size_t BlockList::chunkHolding(size_t index) const
{
    const auto after = std::upper_bound(
        m_chunks.begin(), m_chunks.end(), index, [](size_t i, const Chunk& chunk) { return i < chunk.first; });
    return size_t(after - m_chunks.begin()) - 1;
}

BlockRange BlockList::read(size_t index, size_t& chunkHint) const
{
    const auto holds = [&](size_t chunk) {
        return chunk < m_chunks.size() && m_chunks[chunk].first <= index
            && index < m_chunks[chunk].first + m_chunks[chunk].blocks->size();
    };
    if (!holds(chunkHint))
        chunkHint = holds(chunkHint + 1) ? chunkHint + 1 : chunkHolding(index);
    const Chunk& chunk = m_chunks[chunkHint];
    return shifted((*chunk.blocks)[index - chunk.first], chunk);
}

BlockRange BlockList::shifted(const BlockRange& block, const Chunk& chunk)
{
    BlockRange result = block;
    result.utf16Range.location += chunk.offsetShift;
    result.lineOffset += chunk.lineShift;
    return result;
}

void BlockList::appendChunks(std::vector<BlockRange> blocks)
{
    if (blocks.empty())
        return;
    const size_t pieces = std::max<size_t>(1, (blocks.size() + preferredChunk / 2) / preferredChunk);
    for (size_t piece = 0; piece < pieces; ++piece) {
        const size_t begin = blocks.size() * piece / pieces;
        const size_t end = blocks.size() * (piece + 1) / pieces;
        auto chunk = std::make_shared<const std::vector<BlockRange>>(std::make_move_iterator(blocks.begin() + std::ptrdiff_t(begin)),
            std::make_move_iterator(blocks.begin() + std::ptrdiff_t(end)));
        m_chunks.push_back({std::move(chunk), m_count, 0, 0});
        m_count += end - begin;
    }
}

} // namespace bw
