#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace bw {

// A list of positioned items kept in chunks that copies share, each chunk with a shift that is
// added to its items when they are read. A splice copies only the chunks around the items it
// replaces and moves the chunks after them by their shift, so an edit in a long list copies a few
// chunks and the chunk table instead of the whole list. ShiftItem adds a Shift to an item; Shifts
// add up with +.
template <typename Item, typename Shift, typename ShiftItem, size_t preferredChunk> class ChunkedList {
public:
    struct Chunk {
        std::shared_ptr<const std::vector<Item>> items;
        // The list index of the chunk's first item.
        size_t first = 0;
        Shift shift{};

        size_t end() const { return first + items->size(); }
        // The item at a list index the chunk holds, shifted.
        Item read(size_t index) const
        {
            Item item = (*items)[index - first];
            ShiftItem{}(item, shift);
            return item;
        }
    };

    ChunkedList() = default;
    explicit ChunkedList(std::vector<Item> items) { appendChunks(std::move(items)); }

    size_t size() const { return m_count; }
    const std::vector<Chunk>& chunks() const { return m_chunks; }
    const Chunk& chunkOf(size_t index) const { return m_chunks[chunkHolding(index)]; }
    Item operator[](size_t index) const { return chunkOf(index).read(index); }

    size_t chunkHolding(size_t index) const
    {
        const auto after = std::upper_bound(
            m_chunks.begin(), m_chunks.end(), index, [](size_t i, const Chunk& chunk) { return i < chunk.first; });
        return size_t(after - m_chunks.begin()) - 1;
    }

    // The list with items [from, to) replaced by the given ones, which stand where they are meant
    // to, and the items after them moved by `after`.
    ChunkedList spliced(size_t from, size_t to, std::vector<Item> replacement, const Shift& after) const
    {
        if (m_chunks.empty())
            return ChunkedList(std::move(replacement));
        // Chunks [first, last) hold the replaced items, or the insertion point when none are.
        const size_t first = chunkHolding(std::min(from, m_count - 1));
        size_t last = from == to ? first + 1 : chunkHolding(to - 1) + 1;
        const size_t rebuilt = m_chunks[last - 1].end() - m_chunks[first].first - (to - from) + replacement.size();
        if (rebuilt < smallestChunk && last < m_chunks.size())
            ++last;

        const size_t stretchStart = m_chunks[first].first;
        const size_t stretchEnd = m_chunks[last - 1].end();
        std::vector<Item> stretch;
        stretch.reserve(from - stretchStart + replacement.size() + stretchEnd - to);
        for (size_t i = stretchStart; i < from; ++i)
            stretch.push_back((*this)[i]);
        std::move(replacement.begin(), replacement.end(), std::back_inserter(stretch));
        for (size_t i = to; i < stretchEnd; ++i) {
            Item item = (*this)[i];
            ShiftItem{}(item, after);
            stretch.push_back(std::move(item));
        }

        ChunkedList result;
        result.m_chunks.reserve(m_chunks.size() + 2);
        result.m_chunks.assign(m_chunks.begin(), m_chunks.begin() + std::ptrdiff_t(first));
        result.m_count = stretchStart;
        result.appendChunks(std::move(stretch));
        for (size_t i = last; i < m_chunks.size(); ++i) {
            Chunk chunk = m_chunks[i];
            chunk.first = result.m_count;
            chunk.shift = chunk.shift + after;
            result.m_count += chunk.items->size();
            result.m_chunks.push_back(std::move(chunk));
        }
        return result;
    }

private:
    // A stretch rebuilt shorter than this takes in the chunk after it, so that deletions do not
    // leave a trail of tiny chunks.
    static constexpr size_t smallestChunk = preferredChunk / 4;

    // Appends the items as chunks of about the preferred size.
    void appendChunks(std::vector<Item> items)
    {
        if (items.empty())
            return;
        const size_t pieces = std::max<size_t>(1, (items.size() + preferredChunk / 2) / preferredChunk);
        for (size_t piece = 0; piece < pieces; ++piece) {
            const size_t begin = items.size() * piece / pieces;
            const size_t end = items.size() * (piece + 1) / pieces;
            auto chunk = std::make_shared<const std::vector<Item>>(
                std::make_move_iterator(items.begin() + std::ptrdiff_t(begin)),
                std::make_move_iterator(items.begin() + std::ptrdiff_t(end)));
            m_chunks.push_back({std::move(chunk), m_count, Shift{}});
            m_count += end - begin;
        }
    }

    std::vector<Chunk> m_chunks;
    size_t m_count = 0;
};

} // namespace bw
