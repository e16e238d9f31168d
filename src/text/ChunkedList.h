#pragma once

#include <algorithm>
#include <compare>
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
    class Iterator;
    using value_type = Item;
    using size_type = size_t;
    using const_iterator = Iterator;
    using iterator = Iterator;
    using const_reverse_iterator = std::reverse_iterator<Iterator>;

    struct Chunk {
        std::shared_ptr<const std::vector<Item>> items;
        // The list index of the chunk's first item.
        size_t first = 0;
        Shift shift{};
        // The items' count, kept beside the table so that a walk over the table reads no chunk.
        size_t count = 0;

        size_t end() const { return first + count; }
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
    bool empty() const { return m_count == 0; }
    const std::vector<Chunk>& chunks() const { return m_chunks; }
    const Chunk& chunkOf(size_t index) const { return m_chunks[chunkHolding(index)]; }
    Item operator[](size_t index) const { return chunkOf(index).read(index); }

    Item front() const { return (*this)[0]; }
    Item back() const { return (*this)[size() - 1]; }

    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    // The item at the index, looked for from the chunk of the item read before, which a walk in
    // order finds at once.
    Item read(size_t index, size_t& chunkHint) const
    {
        const auto holds = [&](size_t chunk) {
            return chunk < m_chunks.size() && m_chunks[chunk].first <= index && index < m_chunks[chunk].end();
        };
        if (!holds(chunkHint))
            chunkHint = holds(chunkHint + 1) ? chunkHint + 1 : chunkHolding(index);
        return m_chunks[chunkHint].read(index);
    }

    size_t chunkHolding(size_t index) const
    {
        const auto after = std::upper_bound(
            m_chunks.begin(), m_chunks.end(), index, [](size_t i, const Chunk& chunk) { return i < chunk.first; });
        return size_t(after - m_chunks.begin()) - 1;
    }

    // The index of the first item in [from, to) that isBefore(item, its chunk's shift) rejects,
    // where it accepts every item before that one and none after: a binary search over the chunk
    // table and then inside one chunk, reading items where they are stored.
    template <typename IsBefore> size_t partitionPoint(size_t from, size_t to, IsBefore isBefore) const
    {
        if (from >= to)
            return from;
        const auto chunkFrom = m_chunks.begin() + std::ptrdiff_t(chunkHolding(from));
        const auto chunkTo = m_chunks.begin() + std::ptrdiff_t(chunkHolding(to - 1) + 1);
        const Chunk& chunk = *(std::partition_point(chunkFrom + 1, chunkTo, [&](const Chunk& c) {
            return isBefore(c.items->front(), c.shift);
        }) - 1);
        const auto stored = chunk.items->begin() - std::ptrdiff_t(chunk.first);
        const auto point = std::partition_point(stored + std::ptrdiff_t(std::max(from, chunk.first)),
            stored + std::ptrdiff_t(std::min(to, chunk.end())),
            [&](const Item& item) { return isBefore(item, chunk.shift); });
        return size_t(point - stored);
    }
    // partitionPoint() over the whole list, the items read as they stand, shift added.
    template <typename IsBefore> size_t partitionPoint(IsBefore isBefore) const
    {
        return partitionPoint(0, m_count, [&](const Item& stored, const Shift& shift) {
            Item item = stored;
            ShiftItem{}(item, shift);
            return isBefore(item);
        });
    }

    // The list with items [from, to) replaced by the given ones, which stand where they are meant
    // to, and the items after them moved by `after`.
    ChunkedList spliced(size_t from, size_t to, std::vector<Item> replacement, const Shift& after) const
    {
        ChunkedList result = *this;
        result.splice(from, to, std::move(replacement), after);
        return result;
    }

    // spliced() in place: only the chunks around the replaced items are copied; the chunks after
    // them keep their places in the table and take the shift there.
    void splice(size_t from, size_t to, std::vector<Item> replacement, const Shift& after)
    {
        m_growing.reset();
        if (m_chunks.empty()) {
            *this = ChunkedList(std::move(replacement));
            return;
        }
        const size_t first = chunkHolding(std::min(from, m_count - 1));
        size_t last = from == to ? first + 1 : chunkHolding(to - 1) + 1;
        const size_t rebuilt = m_chunks[last - 1].end() - m_chunks[first].first - (to - from) + replacement.size();
        if (rebuilt < smallestChunk && last < m_chunks.size())
            ++last;

        ChunkedList stretch;
        stretch.m_count = m_chunks[first].first;
        std::vector<Item> items;
        items.reserve(rebuilt);
        appendShifted(items, stretch.m_count, from, Shift{});
        std::move(replacement.begin(), replacement.end(), std::back_inserter(items));
        appendShifted(items, to, m_chunks[last - 1].end(), after);
        stretch.appendChunks(std::move(items));

        const size_t made = stretch.m_chunks.size();
        if (made > last - first)
            m_chunks.insert(m_chunks.begin() + std::ptrdiff_t(last), made - (last - first), Chunk{});
        else
            m_chunks.erase(m_chunks.begin() + std::ptrdiff_t(first + made), m_chunks.begin() + std::ptrdiff_t(last));
        std::move(stretch.m_chunks.begin(), stretch.m_chunks.end(), m_chunks.begin() + std::ptrdiff_t(first));
        m_count = stretch.m_count;
        for (size_t i = first + made; i < m_chunks.size(); ++i) {
            m_chunks[i].first = m_count;
            m_chunks[i].shift = m_chunks[i].shift + after;
            m_count += m_chunks[i].count;
        }
    }

    // Adds an item at the end. Items are added to a chunk of the list's own making until it is
    // full or another list shares it, so a list built item by item copies nothing.
    void push_back(Item item)
    {
        if (!m_growing || m_growing->size() >= preferredChunk || m_growing.use_count() > 2) {
            m_growing = std::make_shared<std::vector<Item>>();
            m_growing->reserve(preferredChunk);
            m_chunks.push_back({m_growing, m_count, Shift{}, 0});
        }
        m_growing->push_back(std::move(item));
        ++m_chunks.back().count;
        ++m_count;
    }

    void clear() { *this = ChunkedList(); }

private:
    // A stretch rebuilt shorter than this takes in the chunk after it, so that deletions do not
    // leave a trail of tiny chunks.
    static constexpr size_t smallestChunk = preferredChunk / 4;

    // Appends items [begin, end) to out, each shifted by its chunk's shift and then by `extra`,
    // a chunk at a time.
    void appendShifted(std::vector<Item>& out, size_t begin, size_t end, const Shift& extra) const
    {
        if (begin >= end)
            return;
        for (size_t chunk = chunkHolding(begin); chunk < m_chunks.size() && m_chunks[chunk].first < end; ++chunk) {
            const Chunk& source = m_chunks[chunk];
            const Shift shift = source.shift + extra;
            const auto from = source.items->begin() + std::ptrdiff_t(std::max(begin, source.first) - source.first);
            const auto to = source.items->begin() + std::ptrdiff_t(std::min(end, source.end()) - source.first);
            for (auto item = from; item != to; ++item) {
                out.push_back(*item);
                ShiftItem{}(out.back(), shift);
            }
        }
    }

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
            m_chunks.push_back({std::move(chunk), m_count, Shift{}, end - begin});
            m_count += end - begin;
        }
    }

    std::vector<Chunk> m_chunks;
    size_t m_count = 0;
    // The last chunk while push_back may still add to it; only this list and its chunk table
    // hold it then.
    std::shared_ptr<std::vector<Item>> m_growing;
};

// Reads a list's items by value: the positions of a chunk's items are made absolute on reading.
template <typename Item, typename Shift, typename ShiftItem, size_t preferredChunk>
class ChunkedList<Item, Shift, ShiftItem, preferredChunk>::Iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using reference = Item;

    // Holds the item read, so that `it->member` works on an item made on reading.
    class Arrow {
    public:
        explicit Arrow(Item item)
            : m_item(std::move(item))
        {
        }
        const Item* operator->() const { return &m_item; }

    private:
        Item m_item;
    };
    using pointer = Arrow;

    Iterator() = default;
    Iterator(const ChunkedList* list, size_t index)
        : m_list(list)
        , m_index(index)
    {
    }

    Item operator*() const { return m_list->read(m_index, m_chunkHint); }
    Arrow operator->() const { return Arrow(**this); }
    Item operator[](difference_type n) const { return (*m_list)[size_t(difference_type(m_index) + n)]; }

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
    const ChunkedList* m_list = nullptr;
    size_t m_index = 0;
    mutable size_t m_chunkHint = 0;
};

} // namespace bw
