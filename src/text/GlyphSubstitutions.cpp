/*
 * Keeps at most one substitute unit per text index, in rising order. Lookups find the first entry
 * at or after an index, which works only while that order holds, so an insertion here appends past
 * the last entry, splices in place or merges two sorted lists.
 */
#include "text/GlyphSubstitutions.h"

#include <vector>

namespace bw {

GlyphSubstitutions::GlyphSubstitutions(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        emplace(entry.first, entry.second);
}

GlyphSubstitutions::const_iterator GlyphSubstitutions::lower_bound(qsizetype index) const
{
    return begin() + std::ptrdiff_t(indexOf(index));
}

GlyphSubstitutions::const_iterator GlyphSubstitutions::find(qsizetype index) const
{
    const auto at = lower_bound(index);
    return at != end() && at->first == index ? at : end();
}

void GlyphSubstitutions::insert_or_assign(qsizetype index, char16_t unit)
{
    // The passes mostly find their glyphs in text order.
    if (m_entries.empty() || m_entries.back().first < index) {
        m_entries.push_back({index, unit});
        return;
    }
    const size_t at = indexOf(index);
    const bool present = at < m_entries.size() && m_entries[at].first == index;
    // Overwrites the entry at this index or inserts a new one; the shift of 0 leaves later entries
    // at their indices.
    m_entries.splice(at, present ? at + 1 : at, {{index, unit}}, 0);
}

void GlyphSubstitutions::assign(const GlyphSubstitutions& other)
{
    if (other.empty())
        return;
    if (empty() || m_entries.back().first < other.m_entries.front().first) {
        for (const Entry& entry : other)
            m_entries.push_back(entry);
        return;
    }
    std::vector<Entry> merged;
    merged.reserve(size() + other.size());
    auto mine = begin();
    for (const Entry& entry : other) {
        for (; mine != end() && mine->first < entry.first; ++mine)
            merged.push_back(*mine);
        // At an equal index the other's entry wins, so this one is skipped and no index repeats.
        if (mine != end() && mine->first == entry.first)
            ++mine;
        merged.push_back(entry);
    }
    merged.insert(merged.end(), mine, end());
    m_entries = List(std::move(merged));
}

void GlyphSubstitutions::emplace(qsizetype index, char16_t unit)
{
    if (!contains(index))
        insert_or_assign(index, unit);
}

} // namespace bw
