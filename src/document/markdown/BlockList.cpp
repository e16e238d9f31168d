/*
 * Reads blocks whose stored positions are relative to their chunk: the chunk's shift must be added
 * to get a place in the text.
 */
#include "document/markdown/BlockList.h"

#include <algorithm>

namespace bw {

TextRange BlockList::range(size_t index) const
{
    const Blocks::Chunk& chunk = m_blocks.chunkOf(index);
    const TextRange stored = (*chunk.items)[index - chunk.first].utf16Range;
    // A block stored at 40 in a chunk shifted by 5 is at 45; its length is unaffected.
    return {stored.location + chunk.shift.offset, stored.length};
}

BlockKind BlockList::kind(size_t index) const
{
    const Blocks::Chunk& chunk = m_blocks.chunkOf(index);
    return (*chunk.items)[index - chunk.first].kind;
}

BlockList::Iterator BlockList::firstReaching(qsizetype position) const
{
    return begin()
        + std::ptrdiff_t(m_blocks.partitionPoint(0, size(), [position](const BlockRange& block, Shift shift) {
              // Strictly less, so a block ending at 15 is still found for position 15.
              return block.utf16Range.max() + shift.offset < position;
          }));
}

BlockList BlockList::spliced(
    size_t from, size_t to, std::vector<BlockRange> replacement, qsizetype offsetShift, int lineShift) const
{
    return BlockList(m_blocks.spliced(from, to, std::move(replacement), Shift{offsetShift, lineShift}));
}

} // namespace bw
