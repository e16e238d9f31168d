#pragma once

#include "text/PositionedList.h"
#include "text/TextRange.h"

#include <initializer_list>
#include <utility>

namespace bw {

// Character index → the UTF-16 unit drawn in its place (a bullet for a list marker, …), in order
// by index, read as a map is. The entries sit in chunks that copies share: carrying them across
// an edit shifts the chunks past it instead of each entry.
class GlyphSubstitutions {
public:
    using Entry = std::pair<qsizetype, char16_t>;
    struct RangeOfEntry {
        TextRange operator()(const Entry& entry) const { return {entry.first, 1}; }
    };
    struct MoveEntry {
        void operator()(Entry& entry, qsizetype by) const { entry.first += by; }
    };
    using List = PositionedList<Entry, RangeOfEntry, MoveEntry>;
    using const_iterator = List::const_iterator;

    GlyphSubstitutions() = default;
    // The first of repeated indices wins, as in a map built from the same list.
    GlyphSubstitutions(std::initializer_list<Entry> entries);

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    const_iterator lower_bound(qsizetype index) const;
    const_iterator find(qsizetype index) const;
    bool contains(qsizetype index) const { return find(index) != end(); }

    // Indices given in rising order append.
    void insert_or_assign(qsizetype index, char16_t unit);
    // Keeps an existing entry, as a map does.
    void emplace(qsizetype index, char16_t unit);
    // insert_or_assign() of each of the other's entries, in one pass over both.
    void assign(const GlyphSubstitutions& other);

    // The entries themselves, for a caller that moves them with the text and keeps them sorted
    // by index without repeats.
    List& entries() { return m_entries; }

    friend bool operator==(const GlyphSubstitutions&, const GlyphSubstitutions&) = default;

private:
    size_t indexOf(qsizetype index) const { return m_entries.firstAfter(index - 1); }

    List m_entries;
};

} // namespace bw
