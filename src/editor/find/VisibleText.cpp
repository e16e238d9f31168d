#include "editor/find/VisibleText.h"

#include "engine/HiddenMarkdown.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The fold of each ASCII unit, as QChar::toCaseFolded gives it.
constexpr std::array<char16_t, 128> asciiFolds = [] {
    std::array<char16_t, 128> folds{};
    for (char16_t unit = 0; unit < 128; ++unit)
        folds[unit] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    return folds;
}();

char16_t foldOf(char16_t unit)
{
    return unit < 128 ? asciiFolds[unit] : QChar::toCaseFolded(unit);
}

// Whether the needle stands at the units without case, as QStringView::compare judges it.
bool standsAt(const char16_t* units, QStringView needle)
{
    const auto* wanted = reinterpret_cast<const char16_t*>(needle.data());
    for (qsizetype k = 0; k < needle.size(); ++k) {
        if (units[k] >= 128 || wanted[k] >= 128)
            return QStringView(units, needle.size()).compare(needle, Qt::CaseInsensitive) == 0;
        if (asciiFolds[units[k]] != asciiFolds[wanted[k]])
            return false;
    }
    return true;
}

#if defined(__SSE2__)
// The units of the eight from `units` on that may start the needle: those within the case bit of
// its first fold (and, with a second unit, followed by one within the case bit of the second
// fold), and any that is not ASCII. Two bits per unit.
unsigned candidatesAmong(const char16_t* units, __m128i first, bool withSecond, __m128i second)
{
    const auto near = [](const char16_t* at, __m128i fold) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
        const __m128i close = _mm_cmpeq_epi16(_mm_or_si128(block, _mm_set1_epi16(0x20)), fold);
        return _mm_or_si128(close, _mm_andnot_si128(ascii, _mm_set1_epi16(-1)));
    };
    __m128i candidates = near(units, first);
    if (withSecond)
        candidates = _mm_and_si128(candidates, near(units + 1, second));
    return unsigned(_mm_movemask_epi8(candidates));
}
#endif

// Finds as QStringView::indexOf does without case: Qt's own search folds every unit on its way,
// which takes longest on a long text. A needle that starts with a surrogate is left to Qt.
qsizetype indexOfIgnoringCase(QStringView text, QStringView needle, qsizetype from)
{
    const char16_t first = needle.front().unicode();
    if (QChar::isSurrogate(first))
        return text.indexOf(needle, from, Qt::CaseInsensitive);
    const char16_t fold = foldOf(first);
    const auto* units = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype last = text.size() - needle.size();
    qsizetype at = std::max<qsizetype>(from, 0);
#if defined(__SSE2__)
    if (fold < 128) {
        const __m128i firstFold = _mm_set1_epi16(short(fold | 0x20));
        const bool withSecond = needle.size() > 1 && foldOf(needle[1].unicode()) < 128;
        const __m128i secondFold = _mm_set1_epi16(short(withSecond ? foldOf(needle[1].unicode()) | 0x20 : 0));
        // A second unit's load reads one further, which the needle's length leaves room for.
        for (; at + 8 <= last + 1; at += 8) {
            unsigned bits = candidatesAmong(units + at, firstFold, withSecond, secondFold);
            while (bits) {
                const int k = std::countr_zero(bits) / 2;
                bits &= ~(3u << (2 * k));
                if (foldOf(units[at + k]) == fold && standsAt(units + at + k, needle))
                    return at + k;
            }
        }
    }
#endif
    for (; at <= last; ++at) {
        if (foldOf(units[at]) == fold && standsAt(units + at, needle))
            return at;
    }
    return -1;
}

qsizetype indexOf(QStringView text, QStringView needle, qsizetype from, Qt::CaseSensitivity sensitivity)
{
    return sensitivity == Qt::CaseInsensitive ? indexOfIgnoringCase(text, needle, from)
                                              : text.indexOf(needle, from, Qt::CaseSensitive);
}

// Whether hidden markup stands between two table cells: the pipes and padding between them, or a
// row's edge, or the delimiter row. The writer sees the cells apart, so no match joins them.
bool separatesCells(QStringView hidden)
{
    const auto isTableMarkup = [](QChar c) {
        return c == u'|' || c == u' ' || c == u'\t' || c == u'-' || c == u':' || c == u'\n' || c == u'\r';
    };
    return hidden.contains(u'|') && std::all_of(hidden.begin(), hidden.end(), isTableMarkup);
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
    bool cellBreak = false;
    const auto copyTo = [&](qsizetype end) {
        pieces.push_back({string.size(), i, end, false, std::exchange(cellBreak, false)});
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
            pieces.push_back({string.size(), std::max(start, i), end, true, std::exchange(cellBreak, false)});
            string.append(objectReplacement);
        } else if (separatesCells(QStringView(source).sliced(std::max(start, i), end - std::max(start, i)))) {
            cellBreak = true;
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
    return startIn(pieceOf(unit), unit);
}

qsizetype VisibleText::end(qsizetype unit) const
{
    return endIn(pieceOf(unit), unit);
}

qsizetype VisibleText::startIn(const Piece& piece, qsizetype unit)
{
    return piece.object ? piece.source : piece.source + (unit - piece.unit);
}

qsizetype VisibleText::endIn(const Piece& piece, qsizetype unit)
{
    return piece.object ? piece.sourceEnd : piece.source + (unit - piece.unit) + 1;
}

std::vector<TextRange> VisibleText::sources(const std::vector<TextRange>& displayed) const
{
    std::vector<TextRange> found;
    found.reserve(displayed.size());
    auto piece = pieces.begin();
    const auto holding = [&](qsizetype unit) -> const Piece& {
        while (std::next(piece) != pieces.end() && std::next(piece)->unit <= unit)
            ++piece;
        return *piece;
    };
    for (const TextRange range : displayed) {
        const qsizetype first = startIn(holding(range.location), range.location);
        const qsizetype last = range.max() - 1;
        found.push_back({first, std::max<qsizetype>(0, endIn(holding(last), last) - first)});
    }
    return found;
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
    auto piece = pieces.begin();
    for (qsizetype at = indexOf(string, needle, 0, sensitivity); at >= 0;) {
        const TextRange match{at, needle.size()};
        // Where a whole match can start at the earliest when this one is not: past an object it
        // covers, or at the first unit of a cell it runs into.
        qsizetype barrier = -1;
        for (qsizetype k = match.location; k < match.max() && barrier < 0; ++k)
            if (string[k] == objectReplacement && isObject(k))
                barrier = k + 1;
        while (piece != pieces.end() && piece->unit <= match.location)
            ++piece;
        for (auto inside = piece; inside != pieces.end() && inside->unit < match.max() && barrier < 0; ++inside)
            if (inside->afterCellBreak)
                barrier = inside->unit;
        if (barrier < 0)
            found.push_back(match);
        at = indexOf(string, needle, barrier < 0 ? match.max() : barrier, sensitivity);
    }
    return found;
}

} // namespace bw
