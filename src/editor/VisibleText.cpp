/*
 * Builds the displayed text from Markdown source, with hidden runs left out and atoms shown as one
 * U+FFFC, and translates ranges between the two. rebuild() fills three parallel arrays: for
 * displayed unit k, string[k] is the character, and starts[k] and ends[k] bound the source behind
 * it. Both position arrays ascend, which visible() needs for its binary searches.
 */
#include "editor/VisibleText.h"

#include "styling/HiddenMarkdown.h"

#include <algorithm>

namespace bw {

namespace {

constexpr QChar objectReplacement(0xFFFC);

struct Span {
    TextRange range;
    bool atom = false;
};

std::vector<Span> spans(const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms)
{
    std::vector<Span> all;
    all.reserve(runs.size() + atoms.size());
    for (const TextRange run : runs)
        all.push_back({run, false});
    for (const TextRange atom : atoms)
        all.push_back({atom, true});
    // A run and an atom at the same place keep that order.
    std::stable_sort(
        all.begin(), all.end(), [](const Span& a, const Span& b) { return a.range.location < b.range.location; });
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
    rebuild(map.text, map.runs, map.atoms);
}

// For “**a** b” with runs {0, 2} and {3, 2} the result is “a b”, with starts 2, 5, 6 and ends 3,
// 6, 7.
void VisibleText::rebuild(const QString& source, const std::vector<TextRange>& runs, const std::vector<TextRange>& atoms)
{
    sourceLength = source.size();
    string.resize(0);
    starts.clear();
    ends.clear();
    string.reserve(source.size());
    starts.reserve(size_t(source.size()));
    ends.reserve(size_t(source.size()));
    qsizetype i = 0;
    const auto copyTo = [&](qsizetype end) {
        string.append(QStringView(source).mid(i, end - i));
        for (qsizetype k = i; k < end; ++k) {
            starts.push_back(qint32(k));
            ends.push_back(qint32(k + 1));
        }
        i = end;
    };
    for (const Span& span : spans(runs, atoms)) {
        const qsizetype start = std::min(span.range.location, sourceLength);
        const qsizetype end = std::min(span.range.max(), sourceLength);
        // Behind what an earlier, overlapping span consumed.
        if (i >= end)
            continue;
        if (i < start)
            copyTo(start);
        if (span.atom) {
            string.append(objectReplacement);
            // When an earlier span has eaten into the atom, it stands only for the rest: after a
            // run {0, 4}, an atom {2, 6} starts at 4.
            starts.push_back(qint32(std::max(start, i)));
            ends.push_back(qint32(end));
        }
        i = std::max(i, end);
    }
    if (i < sourceLength)
        copyTo(sourceLength);
}

// In the example of rebuild(), displayed {0, 2} gives source {2, 4}: markup hidden between the
// units is included, markup outside them is not. A location outside the text maps to the end of
// the source.
TextRange VisibleText::source(TextRange displayed) const
{
    const auto count = qsizetype(starts.size());
    if (count == 0)
        return {};
    const qsizetype start = displayed.location >= 0 && displayed.location < count ? starts[size_t(displayed.location)]
                                                                                  : sourceLength;
    if (displayed.length <= 0)
        return {start, 0};
    const qsizetype last = std::min(count, displayed.location + displayed.length) - 1;
    if (last < 0)
        return {start, 0};
    const qsizetype end = ends[size_t(last)];
    return {start, std::max<qsizetype>(0, end - start)};
}

TextRange VisibleText::visible(TextRange sourceRange) const
{
    if (starts.empty())
        return {};
    // Counts only units that lie wholly in the source range, so an atom covered in part is left
    // out, and a range inside a hidden run comes out empty at the next displayed unit.
    const qsizetype first = std::lower_bound(starts.begin(), starts.end(), sourceRange.location) - starts.begin();
    if (sourceRange.length <= 0)
        return {first, 0};
    const qsizetype end = std::upper_bound(ends.begin(), ends.end(), sourceRange.max()) - ends.begin();
    return {first, std::max<qsizetype>(0, end - first)};
}

bool VisibleText::isObject(qsizetype unit) const
{
    // A U+FFFC typed in the source covers one source unit, which tells it from an atom.
    return unit >= 0 && unit < string.size() && string[unit] == objectReplacement
        && ends[size_t(unit)] - starts[size_t(unit)] != 1;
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
            if (isObject(k))
                object = k;
        if (object < 0)
            found.push_back(match);
        // Resuming behind a match keeps matches from overlapping. After a match that holds an
        // object, the search resumes behind the object, since any start in between would include
        // it again.
        at = string.indexOf(needle, object < 0 ? match.max() : object + 1, sensitivity);
    }
    return found;
}

} // namespace bw
