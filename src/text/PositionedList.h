#pragma once

#include "text/ChunkedList.h"
#include "text/TextRange.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace bw {

// Entries that stand at places in the text, mostly in order by location, kept in chunks that
// copies share. An edit's change in length is added to the shift of the chunks after it, so moving
// the entries past an edit costs the chunk table instead of a walk over every entry. Entries are
// read by value. RangeOf gives an entry's range; MoveBy moves the whole entry by a number of units.
template <typename T, typename RangeOf, typename MoveBy, size_t preferredChunk = 256> class PositionedList {
    struct ShiftItem {
        void operator()(T& item, qsizetype by) const
        {
            if (by != 0)
                MoveBy{}(item, by);
        }
    };
    using Items = ChunkedList<T, qsizetype, ShiftItem, preferredChunk>;

public:
    using Iterator = typename Items::Iterator;
    using value_type = T;
    using size_type = size_t;
    using const_iterator = Iterator;
    using iterator = Iterator;
    using const_reverse_iterator = std::reverse_iterator<Iterator>;

    PositionedList() = default;
    PositionedList(std::vector<T> items)
        : m_longest(longestOf(items))
        , m_items(std::move(items))
    {
    }
    PositionedList(std::initializer_list<T> items)
        : PositionedList(std::vector<T>(items))
    {
    }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    T operator[](size_t index) const { return m_items[index]; }
    T front() const { return m_items.front(); }
    T back() const { return m_items.back(); }
    Iterator begin() const { return m_items.begin(); }
    Iterator end() const { return m_items.end(); }
    const_reverse_iterator rbegin() const { return m_items.rbegin(); }
    const_reverse_iterator rend() const { return m_items.rend(); }

    void push_back(T item)
    {
        m_longest = std::max(m_longest, RangeOf{}(item).length);
        m_items.push_back(std::move(item));
    }
    void clear() { *this = PositionedList(); }

    std::vector<T> toVector() const { return {begin(), end()}; }
    // Entries [from, to).
    std::vector<T> slice(size_t from, size_t to) const
    {
        return {begin() + std::ptrdiff_t(from), begin() + std::ptrdiff_t(to)};
    }

    // Entries [from, to) replaced by the given ones, which stand where they are meant to, and the
    // entries after them moved by `shift` units.
    void splice(size_t from, size_t to, std::vector<T> replacement, qsizetype shift)
    {
        m_longest = std::max(m_longest, longestOf(replacement));
        m_items.splice(from, to, std::move(replacement), shift);
    }

    // In a list in order by location: the index of the first entry starting after the position,
    // looked for in [from, to).
    size_t firstAfter(qsizetype position, size_t from, size_t to) const
    {
        // Moving an entry moves its range's start by as much.
        return m_items.partitionPoint(from, to,
            [position](const T& item, qsizetype shift) { return RangeOf{}(item).location + shift <= position; });
    }
    size_t firstAfter(qsizetype position) const { return firstAfter(position, 0, size()); }

    // In a list in order by location: the index of the first entry that ends at or after the
    // position. No entry is longer than the longest ever held, so the walk starts at most that far
    // before the position.
    size_t firstReaching(qsizetype position) const
    {
        const qsizetype earliest = position > m_longest ? position - m_longest : 0;
        size_t index = firstAfter(earliest - 1);
        for (auto item = begin() + std::ptrdiff_t(index); item != end() && RangeOf{}(*item).max() < position; ++item)
            ++index;
        return index;
    }

    // In a list in order by location: the entries from the first that reaches the stretch's start
    // to the last that starts by its end. Among them, in order, is every entry that meets the
    // stretch or touches it.
    std::vector<T> around(TextRange stretch) const
    {
        const size_t from = firstReaching(stretch.location);
        return slice(from, std::max(from, firstAfter(stretch.max(), from, size())));
    }

    // Whether an entry satisfies the predicate, and the entries that do. Entries of chunks that
    // no edit has moved are read where they are stored: a scan copies only what it keeps.
    template <typename Pred> bool anyOf(Pred pred) const
    {
        return visit([&](const T& item) { return pred(item); });
    }
    template <typename Pred> std::vector<T> where(Pred pred) const
    {
        std::vector<T> found;
        visit([&](const T& item) {
            if (pred(item))
                found.push_back(item);
            return false;
        });
        return found;
    }

    friend bool operator==(const PositionedList& a, const PositionedList& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const PositionedList& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static qsizetype longestOf(const std::vector<T>& items)
    {
        qsizetype longest = 0;
        for (const T& item : items)
            longest = std::max(longest, RangeOf{}(item).length);
        return longest;
    }

    // Shows each entry to visit, in order, until it answers true; whether one did.
    template <typename Visit> bool visit(Visit visit) const
    {
        for (const auto& chunk : m_items.chunks()) {
            const auto stored = chunk.items->begin();
            for (auto item = stored; item != stored + std::ptrdiff_t(chunk.count); ++item) {
                if (chunk.shift == 0 ? visit(*item) : visit(chunk.read(chunk.first + size_t(item - stored))))
                    return true;
            }
        }
        return false;
    }

    // Never shrinks: an entry dropped leaves the bound loose, never wrong.
    qsizetype m_longest = 0;
    Items m_items;
};

struct RangeOfItself {
    TextRange operator()(const TextRange& range) const { return range; }
};
struct MoveRange {
    void operator()(TextRange& range, qsizetype by) const { range.location += by; }
};
using PositionedRanges = PositionedList<TextRange, RangeOfItself, MoveRange>;

} // namespace bw
