#include "text/ForwardSearch.h"

#include <algorithm>

namespace bw {

ForwardSearch::ForwardSearch(const QString& text, QStringView needle, qsizetype end)
    : m_text(QStringView(text).first(std::clamp<qsizetype>(end, 0, text.size())))
    , m_needle(needle)
{
}

qsizetype ForwardSearch::next(qsizetype from)
{
    Q_ASSERT(from >= m_searchedFrom);
    // Nothing lies between the last start and its answer, so that answer holds for any start up
    // to it; none found to the end then means none now.
    if (m_searchedFrom >= 0 && (m_found >= from || (m_found < 0 && m_searchedTo == m_text.size())))
        return m_found;
    return searched(from, m_text.size());
}

bool ForwardSearch::occursIn(TextRange range)
{
    Q_ASSERT(range.location >= m_searchedFrom);
    const qsizetype to = std::min(range.max(), m_text.size());
    if (m_searchedFrom >= 0 && m_found >= range.location)
        return m_found + m_needle.size() <= to;
    if (m_searchedFrom >= 0 && m_found < 0 && to <= m_searchedTo)
        return false;
    return searched(range.location, to) >= 0;
}

qsizetype ForwardSearch::searched(qsizetype from, qsizetype to)
{
    from = std::max<qsizetype>(from, 0);
    // An occurrence may start before the end of a stretch searched in vain and end past it.
    const qsizetype resume = m_searchedFrom >= 0 && m_found < 0 && from <= m_searchedTo
        ? std::max(from, m_searchedTo - m_needle.size() + 1)
        : from;
    m_searchedFrom = from;
    m_searchedTo = std::min(std::max(to, from), m_text.size());
    m_found = indexIn(m_text.first(m_searchedTo), m_needle, resume);
    return m_found;
}

qsizetype ForwardSearch::indexIn(QStringView text, QStringView needle, qsizetype from)
{
    if (needle.size() < 2)
        return text.indexOf(needle, from);
    for (qsizetype at = text.indexOf(needle.front(), from); at >= 0 && at + needle.size() <= text.size();
         at = text.indexOf(needle.front(), at + 1)) {
        if (text.sliced(at, needle.size()) == needle)
            return at;
    }
    return -1;
}

} // namespace bw
