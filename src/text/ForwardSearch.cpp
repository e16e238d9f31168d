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
    // to it; none found then means none now.
    if (m_searchedFrom >= 0 && (m_found < 0 || m_found >= from))
        return m_found;
    m_searchedFrom = std::max<qsizetype>(from, 0);
    m_found = indexIn(m_text, m_needle, m_searchedFrom);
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

bool ForwardSearch::occursIn(TextRange range)
{
    const qsizetype found = next(range.location);
    return found >= 0 && found + m_needle.size() <= range.max();
}

} // namespace bw
