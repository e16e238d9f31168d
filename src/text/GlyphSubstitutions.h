#pragma once

#include <QtGlobal>

#include <initializer_list>
#include <utility>
#include <vector>

namespace bw {

// Character index → the UTF-16 unit drawn in its place (a bullet for a list marker, …). A sorted
// flat list with a map's reading interface: carrying it across an edit is a pass over an array
// rather than a tree's nodes taken out and put back one by one.
class GlyphSubstitutions {
public:
    using Entry = std::pair<qsizetype, char16_t>;
    using const_iterator = std::vector<Entry>::const_iterator;

    GlyphSubstitutions() = default;
    // The first of repeated indices wins, as in a map built from the same list.
    GlyphSubstitutions(std::initializer_list<Entry> entries);

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    void swap(GlyphSubstitutions& other) noexcept { m_entries.swap(other.m_entries); }

    const_iterator lower_bound(qsizetype index) const;
    const_iterator find(qsizetype index) const;
    bool contains(qsizetype index) const { return find(index) != end(); }

    // The unit at the index, added as 0 when there was none. Indices given in rising order
    // append.
    char16_t& operator[](qsizetype index);
    void insert_or_assign(qsizetype index, char16_t unit) { (*this)[index] = unit; }
    // Keeps an existing entry, as a map does.
    void emplace(qsizetype index, char16_t unit);
    // insert_or_assign() of each of the other's entries, in one pass over both.
    void assign(const GlyphSubstitutions& other);

    // The entries themselves, for a caller that moves them with the text and keeps them sorted
    // by index without repeats.
    std::vector<Entry>& entries() { return m_entries; }

    friend bool operator==(const GlyphSubstitutions&, const GlyphSubstitutions&) = default;

private:
    std::vector<Entry> m_entries;
};

} // namespace bw
