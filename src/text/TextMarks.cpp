/*
 * Keeps a sorted list of ranges in step with a text by replaying the text's logged changes lazily.
 * Reading or adding catches up first, while replacing or clearing skips the log, since the old
 * marks are thrown away anyway. The reader's position and the list must move together, or a change
 * would shift marks twice or not at all.
 */
#include "text/TextMarks.h"

#include <algorithm>

namespace bw {

TextMarks::TextMarks(const AttributedText* text)
    : m_reader(text)
{
}

const std::vector<TextRange>& TextMarks::ranges()
{
    catchUp();
    return m_ranges;
}

void TextMarks::add(TextRange range)
{
    catchUp();
    // A new mark goes after those that share its location.
    const auto at = std::upper_bound(m_ranges.begin(), m_ranges.end(), range,
        [](TextRange a, TextRange b) { return a.location < b.location; });
    m_ranges.insert(at, range);
}

void TextMarks::replace(std::vector<TextRange> ranges)
{
    m_reader.skipToCurrent();
    const auto byLocation = [](TextRange a, TextRange b) { return a.location < b.location; };
    if (!std::is_sorted(ranges.begin(), ranges.end(), byLocation))
        std::stable_sort(ranges.begin(), ranges.end(), byLocation);
    m_ranges = std::move(ranges);
}

void TextMarks::clear()
{
    m_reader.skipToCurrent();
    m_ranges.clear();
}

void TextMarks::catchUp()
{
    if (m_reader.isCurrent())
        return;
    // Marks follow the characters alone. A restyle of a long text (a new theme, say) logs more
    // attribute changes than the text keeps, which must not read as a text changed everywhere.
    if (!m_reader.charactersChanged()) {
        m_reader.skipToCurrent();
        return;
    }
    const auto changes = m_reader.read();
    // Without the changes there is no telling where the marks went, so all are dropped.
    if (!changes) {
        m_ranges.clear();
        return;
    }
    for (const TextChange& change : *changes) {
        if (!change.charactersChanged)
            continue;
        auto kept = m_ranges.begin();
        for (TextRange mark : m_ranges) {
            // For an old span [5, 8) that grows by 2, a mark [6, 9) is dropped, [8, 10) moves to
            // [10, 12), and one ending at 5 stays.
            if (mark.max() > change.range.location && mark.location < change.oldEnd())
                continue;
            if (mark.location >= change.oldEnd() && mark.max() > change.range.location)
                mark.location += change.changeInLength();
            *kept++ = mark;
        }
        m_ranges.erase(kept, m_ranges.end());
    }
}

} // namespace bw
