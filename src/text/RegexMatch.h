#pragma once

#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// One match of a Regex: the whole match and each capture group, as UTF-16 ranges of the text
// that was searched.
struct RegexMatch {
    // Element 0 is the whole match.
    std::vector<TextRange> groups;

    // {TextRange::notFound, 0} for a group that took no part in the match or does not exist.
    TextRange range(int group = 0) const
    {
        return group >= 0 && group < int(groups.size()) ? groups[group] : TextRange::invalid();
    }
    // The number of capture groups, the whole match not counted.
    int groupCount() const { return int(groups.size()) - 1; }
    // The group's text, or a null string when it took no part.
    QString captured(const QString& text, int group = 0) const
    {
        const TextRange r = range(group);
        return r.isFound() ? text.mid(r.location, r.length) : QString();
    }

    friend bool operator==(const RegexMatch&, const RegexMatch&) = default;
};

} // namespace bw
