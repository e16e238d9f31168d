#pragma once

#include "document/markdown/BlockRange.h"
#include "text/ChunkedList.h"

#include <cstddef>
#include <iterator>
#include <vector>

namespace bw {

// A document's top-level blocks in text order, read by index as blocks at absolute positions.
// The blocks are kept in chunks that lists share: an update copies only the chunks around the
// blocks it replaces.
class BlockList {
    // Added to the positions and line offsets of a chunk's blocks.
    struct Shift {
        qsizetype offset = 0;
        int lines = 0;

        friend Shift operator+(Shift a, Shift b) { return {a.offset + b.offset, a.lines + b.lines}; }
    };
    struct ShiftBlock {
        void operator()(BlockRange& block, Shift shift) const
        {
            block.utf16Range.location += shift.offset;
            block.lineOffset += shift.lines;
        }
    };
    // A splice copies the chunks it touches and the chunk table: chunks this long keep both small.
    using Blocks = ChunkedList<BlockRange, Shift, ShiftBlock, 128>;

public:
    using Iterator = Blocks::Iterator;
    using value_type = BlockRange;
    using size_type = size_t;
    using const_iterator = Iterator;
    using iterator = Iterator;
    using const_reverse_iterator = std::reverse_iterator<Iterator>;

    BlockList() = default;
    explicit BlockList(std::vector<BlockRange> blocks)
        : m_blocks(std::move(blocks))
    {
    }

    size_t size() const { return m_blocks.size(); }
    bool empty() const { return size() == 0; }
    BlockRange operator[](size_t index) const { return m_blocks[index]; }
    BlockRange front() const { return (*this)[0]; }
    BlockRange back() const { return (*this)[size() - 1]; }
    // The block's range alone, without taking a hold on its node.
    TextRange range(size_t index) const;
    // The block's kind alone, likewise.
    BlockKind kind(size_t index) const;

    Iterator begin() const { return m_blocks.begin(); }
    Iterator end() const { return m_blocks.end(); }
    const_reverse_iterator rbegin() const { return m_blocks.rbegin(); }
    const_reverse_iterator rend() const { return m_blocks.rend(); }
    // The first block that ends at or after the position: blocks are apart and in order, so it is
    // the only one that can hold it.
    Iterator firstReaching(qsizetype position) const;

    // The list with blocks [from, to) replaced by the given ones, whose positions are in the text
    // after the change, and the blocks after them moved by offsetShift units and lineShift lines.
    BlockList spliced(
        size_t from, size_t to, std::vector<BlockRange> replacement, qsizetype offsetShift, int lineShift) const;

private:
    explicit BlockList(Blocks blocks)
        : m_blocks(std::move(blocks))
    {
    }

    Blocks m_blocks;
};

} // namespace bw
