/*
 * Maps old positions and characters across one change.
 */
#include "text/TextChange.h"

namespace bw {

qsizetype TextChange::movedPosition(qsizetype position) const
{
    // With old {2, 3} replaced by five characters, position 2 stays, while 4 and 5 both become 7.
    if (!charactersChanged || position <= range.location)
        return position;
    if (position >= range.location + oldLength)
        return position + changeInLength();
    return range.max();
}

std::optional<qsizetype> TextChange::movedCharacter(qsizetype index) const
{
    if (!charactersChanged || index < range.location)
        return index;
    if (index >= range.location + oldLength)
        return index + changeInLength();
    return std::nullopt;
}

} // namespace bw
