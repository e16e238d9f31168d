#pragma once

#include "document/markdown/BlockRange.h"
#include "document/markdown/ChunkedList.h"

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace bw {

// A document's top-level blocks in text order, read by index as blocks at absolute positions.
// The blocks are kept in chunks that lists share: an update copies only the chunks around the
// blocks it replaces.
class BlockList {
public:
    class Iterator;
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

    Iterator begin() const;
    Iterator end() const;
    const_reverse_iterator rbegin() const;
    const_reverse_iterator rend() const;

    // The list with blocks [from, to) replaced by the given ones, whose positions are in the text
    // after the change, and the blocks after them moved by offsetShift units and lineShift lines.
    BlockList spliced(
        size_t from, size_t to, std::vector<BlockRange> replacement, qsizetype offsetShift, int lineShift) const;

private:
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

    explicit BlockList(Blocks blocks)
        : m_blocks(std::move(blocks))
    {
    }
    // The block at the index, looked for from the chunk of the block read before, which a walk in
    // order finds at once.
    BlockRange read(size_t index, size_t& chunkHint) const;

    Blocks m_blocks;
};

// Reads the list's blocks by value: the positions of a chunk's blocks are made absolute on reading.
class BlockList::Iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = BlockRange;
    using difference_type = std::ptrdiff_t;
    using reference = BlockRange;

    // Holds the block read, so that `it->utf16Range` works on a block made on reading.
    class Arrow {
    public:
        explicit Arrow(BlockRange block)
            : m_block(std::move(block))
        {
        }
        const BlockRange* operator->() const { return &m_block; }

    private:
        BlockRange m_block;
    };
    using pointer = Arrow;

    Iterator() = default;
    Iterator(const BlockList* list, size_t index)
        : m_list(list)
        , m_index(index)
    {
    }

    BlockRange operator*() const { return m_list->read(m_index, m_chunkHint); }
    Arrow operator->() const { return Arrow(**this); }
    BlockRange operator[](difference_type n) const { return (*m_list)[size_t(difference_type(m_index) + n)]; }

    Iterator& operator++()
    {
        ++m_index;
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator was = *this;
        ++m_index;
        return was;
    }
    Iterator& operator--()
    {
        --m_index;
        return *this;
    }
    Iterator operator--(int)
    {
        Iterator was = *this;
        --m_index;
        return was;
    }
    Iterator& operator+=(difference_type n)
    {
        m_index = size_t(difference_type(m_index) + n);
        return *this;
    }
    Iterator& operator-=(difference_type n) { return *this += -n; }
    friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
    friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
    friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b)
    {
        return difference_type(a.m_index) - difference_type(b.m_index);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_index == b.m_index; }
    friend std::strong_ordering operator<=>(const Iterator& a, const Iterator& b) { return a.m_index <=> b.m_index; }

private:
    const BlockList* m_list = nullptr;
    size_t m_index = 0;
    mutable size_t m_chunkHint = 0;
};

inline BlockList::Iterator BlockList::begin() const
{
    return {this, 0};
}

inline BlockList::Iterator BlockList::end() const
{
    return {this, size()};
}

inline BlockList::const_reverse_iterator BlockList::rbegin() const
{
    return const_reverse_iterator(end());
}

inline BlockList::const_reverse_iterator BlockList::rend() const
{
    return const_reverse_iterator(begin());
}

} // namespace bw
