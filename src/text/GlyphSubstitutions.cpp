#include "text/GlyphSubstitutions.h"

#include <algorithm>

namespace bw {

namespace {

bool indexBefore(const GlyphSubstitutions::Entry& entry, qsizetype index)
{
    return entry.first < index;
}

} // namespace

GlyphSubstitutions::GlyphSubstitutions(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        emplace(entry.first, entry.second);
}

GlyphSubstitutions::const_iterator GlyphSubstitutions::lower_bound(qsizetype index) const
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), index, indexBefore);
}

GlyphSubstitutions::const_iterator GlyphSubstitutions::find(qsizetype index) const
{
    const auto at = lower_bound(index);
    return at != end() && at->first == index ? at : end();
}

char16_t& GlyphSubstitutions::operator[](qsizetype index)
{
    // The passes mostly find their glyphs in text order.
    if (m_entries.empty() || m_entries.back().first < index)
        return m_entries.emplace_back(index, char16_t(0)).second;
    const auto at = std::lower_bound(m_entries.begin(), m_entries.end(), index, indexBefore);
    if (at != m_entries.end() && at->first == index)
        return at->second;
    return m_entries.insert(at, {index, char16_t(0)})->second;
}

void GlyphSubstitutions::assign(const GlyphSubstitutions& other)
{
    if (other.empty())
        return;
    std::vector<Entry> merged;
    merged.reserve(m_entries.size() + other.size());
    auto mine = m_entries.begin();
    for (const Entry& entry : other.m_entries) {
        for (; mine != m_entries.end() && mine->first < entry.first; ++mine)
            merged.push_back(*mine);
        if (mine != m_entries.end() && mine->first == entry.first)
            ++mine;
        merged.push_back(entry);
    }
    merged.insert(merged.end(), mine, m_entries.end());
    m_entries = std::move(merged);
}

void GlyphSubstitutions::emplace(qsizetype index, char16_t unit)
{
    if (!contains(index))
        (*this)[index] = unit;
}

} // namespace bw
