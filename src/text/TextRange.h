#pragma once

#include <QtGlobal>

#include <algorithm>
#include <iosfwd>
#include <limits>

class QDebug;

namespace bw {

// A span of UTF-16 code units: the unit of every text position in the application.
struct TextRange {
    // The location of a range that was looked for and not found.
    static constexpr qsizetype notFound = std::numeric_limits<qsizetype>::max();

    qsizetype location = 0;
    qsizetype length = 0;

    static constexpr TextRange invalid() { return {notFound, 0}; }

    constexpr qsizetype max() const { return location + length; }
    constexpr bool isEmpty() const { return length == 0; }
    constexpr bool isFound() const { return location != notFound; }

    constexpr bool contains(qsizetype index) const { return index >= location && index < max(); }
    // True when every unit of other lies in this range; an empty range at either edge counts.
    constexpr bool contains(TextRange other) const { return other.location >= location && other.max() <= max(); }

    // The common part; ranges that touch give the empty range where they meet, ranges apart
    // give {0, 0}.
    constexpr TextRange intersection(TextRange other) const
    {
        const qsizetype start = std::max(location, other.location);
        const qsizetype end = std::min(max(), other.max());
        return start <= end ? TextRange{start, end - start} : TextRange{};
    }
    // True when the ranges share at least one unit.
    constexpr bool intersects(TextRange other) const { return intersection(other).length > 0; }

    // The smallest range covering both, gaps included.
    constexpr TextRange unionWith(TextRange other) const
    {
        const qsizetype start = std::min(location, other.location);
        return {start, std::max(max(), other.max()) - start};
    }

    // This range cut to a text of textLength units.
    constexpr TextRange clampedTo(qsizetype textLength) const
    {
        const qsizetype start = std::clamp<qsizetype>(location, 0, textLength);
        const qsizetype end = std::clamp<qsizetype>(max(), start, textLength);
        return {start, end - start};
    }

    friend constexpr bool operator==(TextRange, TextRange) = default;
};

QDebug operator<<(QDebug debug, TextRange range);
// Readable test failures.
void PrintTo(TextRange range, std::ostream* out);

} // namespace bw
