/*
 * Rebuilds a stretch of the old text from up to three parts: the unchanged text before the change,
 * the replaced characters, and the unchanged text after it.
 */
#include "text/TextBeforeChange.h"

#include <algorithm>

namespace bw {

TextBeforeChange::TextBeforeChange(QStringView after, const TextChange& change, QString replaced)
    : m_after(after)
    , m_change(change)
    , m_replaced(std::move(replaced))
{
    Q_ASSERT(m_replaced.size() == change.oldLength);
}

QString TextBeforeChange::mid(TextRange range) const
{
    // After "aXYb", where XY at {1, 2} replaced "c", the old text is "acb". mid({0, 3}) takes "a",
    // then "c", then old position 2 read at 2 + 1, which is "b".
    range = range.clampedTo(size());
    const qsizetype start = m_change.range.location;
    const qsizetype oldEnd = m_change.oldEnd();
    QString result;
    result.reserve(range.length);
    // Before the change both texts agree; past it they agree shifted by the change in length.
    if (range.location < start)
        result += m_after.sliced(range.location, std::min(range.max(), start) - range.location);
    const qsizetype inStart = std::max(range.location, start);
    const qsizetype inEnd = std::min(range.max(), oldEnd);
    if (inStart < inEnd)
        result += QStringView(m_replaced).sliced(inStart - start, inEnd - inStart);
    const qsizetype afterStart = std::max(range.location, oldEnd);
    if (afterStart < range.max())
        result += m_after.sliced(afterStart + m_change.changeInLength(), range.max() - afterStart);
    return result;
}

} // namespace bw
