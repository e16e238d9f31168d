#include "document/markdown/BlockList.h"

namespace bw {

TextRange BlockList::range(size_t index) const
{
    const Blocks::Chunk& chunk = m_blocks.chunkOf(index);
    const TextRange stored = (*chunk.items)[index - chunk.first].utf16Range;
    return {stored.location + chunk.shift.offset, stored.length};
}

BlockList BlockList::spliced(
    size_t from, size_t to, std::vector<BlockRange> replacement, qsizetype offsetShift, int lineShift) const
{
    return BlockList(m_blocks.spliced(from, to, std::move(replacement), Shift{offsetShift, lineShift}));
}

BlockRange BlockList::read(size_t index, size_t& chunkHint) const
{
    const auto& chunks = m_blocks.chunks();
    const auto holds = [&](size_t chunk) {
        return chunk < chunks.size() && chunks[chunk].first <= index && index < chunks[chunk].end();
    };
    if (!holds(chunkHint))
        chunkHint = holds(chunkHint + 1) ? chunkHint + 1 : m_blocks.chunkHolding(index);
    return chunks[chunkHint].read(index);
}

} // namespace bw
