#include "editor/find/VisibleText.h"

#include "engine/HiddenMarkdown.h"

#include <algorithm>

namespace bw {

namespace {

constexpr QChar objectReplacement(0xFFFC);

template <typename Runs, typename Atoms> std::vector<VisibleText::Span> spans(const Runs& runs, const Atoms& atoms)
{
    std::vector<VisibleText::Span> all;
    all.reserve(runs.size() + atoms.size());
    for (const TextRange run : runs)
        all.push_back({run, false});
    for (const TextRange atom : atoms)
        all.push_back({atom, true});
    // A run and an atom at the same place keep that order.
    std::stable_sort(all.begin(), all.end(),
        [](const VisibleText::Span& a, const VisibleText::Span& b) { return a.range.location < b.range.location; });
    return all;
}

} // namespace

VisibleText::VisibleText(const HiddenMarkdown& map)
{
    rebuild(map);
}

VisibleText::VisibleText(const QString& source, const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms)
{
    rebuild(source, runs, atoms);
}

void VisibleText::rebuild(const HiddenMarkdown& map)
{
    rebuild(map.text, spans(map.runs, map.atoms));
}

void VisibleText::rebuild(
    const QString& source, const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms)
{
    rebuild(source, spans(runs, atoms));
}

void VisibleText::rebuild(const QString& source, const std::vector<Span>& spans)
{
    sourceLength = source.size();
    string.resize(0);
    pieces.clear();
    string.reserve(source.size());
    qsizetype i = 0;
    const auto copyTo = [&](qsizetype end) {
        pieces.push_back({string.size(), i, end, false});
        string.append(QStringView(source).mid(i, end - i));
        i = end;
    };
    for (const Span& span : spans) {
        const qsizetype start = std::min(span.range.location, sourceLength);
        const qsizetype end = std::min(span.range.max(), sourceLength);
        // Behind what an earlier, overlapping span consumed.
        if (i >= end)
            continue;
        if (i < start)
            copyTo(start);
        if (span.atom) {
            pieces.push_back({string.size(), std::max(start, i), end, true});
            string.append(objectReplacement);
        }
        i = std::max(i, end);
    }
    if (i < sourceLength)
        copyTo(sourceLength);
}

const VisibleText::Piece& VisibleText::pieceOf(qsizetype unit) const
{
    return *std::prev(std::upper_bound(
        pieces.begin(), pieces.end(), unit, [](qsizetype u, const Piece& piece) { return u < piece.unit; }));
}

qsizetype VisibleText::start(qsizetype unit) const
{
    const Piece& piece = pieceOf(unit);
    return piece.object ? piece.source : piece.source + (unit - piece.unit);
}

qsizetype VisibleText::end(qsizetype unit) const
{
    const Piece& piece = pieceOf(unit);
    return piece.object ? piece.sourceEnd : piece.source + (unit - piece.unit) + 1;
}

TextRange VisibleText::source(TextRange displayed) const
{
    const qsizetype count = string.size();
    if (count == 0)
        return {};
    const qsizetype first
        = displayed.location >= 0 && displayed.location < count ? start(displayed.location) : sourceLength;
    if (displayed.length <= 0)
        return {first, 0};
    const qsizetype last = std::min(count, displayed.location + displayed.length) - 1;
    if (last < 0)
        return {first, 0};
    return {first, std::max<qsizetype>(0, end(last) - first)};
}

TextRange VisibleText::visible(TextRange sourceRange) const
{
    if (string.isEmpty())
        return {};
    // The first unit whose start (or, byEnd, whose end) reaches bound. Within a piece they rise one
    // by one; an object's piece has one of each.
    const auto firstReaching = [this](qsizetype bound, bool byEnd) {
        const auto lastOf = [&](const Piece& piece) {
            if (piece.object)
                return byEnd ? piece.sourceEnd : piece.source;
            const qsizetype next = &piece == &pieces.back() ? string.size() : (&piece + 1)->unit;
            return piece.source + (next - piece.unit) - (byEnd ? 0 : 1);
        };
        const auto piece
            = std::partition_point(pieces.begin(), pieces.end(), [&](const Piece& p) { return lastOf(p) < bound; });
        if (piece == pieces.end())
            return string.size();
        if (piece->object)
            return piece->unit;
        const qsizetype firstOfPiece = byEnd ? piece->source + 1 : piece->source;
        return piece->unit + std::max<qsizetype>(0, bound - firstOfPiece);
    };
    const qsizetype first = firstReaching(sourceRange.location, false);
    if (sourceRange.length <= 0)
        return {first, 0};
    const qsizetype end = firstReaching(sourceRange.max() + 1, true);
    return {first, std::max<qsizetype>(0, end - first)};
}

bool VisibleText::isObject(qsizetype unit) const
{
    return unit >= 0 && unit < string.size() && pieceOf(unit).object;
}

std::vector<TextRange> VisibleText::matches(const QString& needle, Qt::CaseSensitivity sensitivity) const
{
    std::vector<TextRange> found;
    if (needle.isEmpty())
        return found;
    for (qsizetype at = string.indexOf(needle, 0, sensitivity); at >= 0;) {
        const TextRange match{at, needle.size()};
        qsizetype object = -1;
        for (qsizetype k = match.location; k < match.max() && object < 0; ++k)
            if (string[k] == objectReplacement && isObject(k))
                object = k;
        if (object < 0)
            found.push_back(match);
        at = string.indexOf(needle, object < 0 ? match.max() : object + 1, sensitivity);
    }
    return found;
}

} // namespace bw
