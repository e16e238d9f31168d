/*
 * Works out from the styling result and the text which stretches are hidden, which are drawn as
 * one object and which styled spans lie around text, and answers from that where a caret rests,
 * how far a selection widens and how much source a replacement takes. The constructor builds the
 * lists from the whole result; updated builds those of one restyled stretch by the same steps and
 * splices them between the old entries. Queries then find entries by binary search, so they depend
 * on the order the build leaves and on the longest-entry bounds being set together with the lists.
 */
#include "engine/HiddenMarkdown.h"

#include "document/markdown/ListMarkerParser.h"
#include "styling/StylingResult.h"
#include "text/ComposedCharacters.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace bw {

namespace {

bool isMediaOrPdf(const QUrl& url)
{
    // Audio, video and PDF files are drawn by views of their own on a line of their own.
    static const QStringList extensions{QStringLiteral("mp4"), QStringLiteral("m4v"), QStringLiteral("mov"),
        QStringLiteral("qt"), QStringLiteral("avi"), QStringLiteral("mkv"), QStringLiteral("webm"),
        QStringLiteral("mpg"), QStringLiteral("mpeg"), QStringLiteral("ogv"), QStringLiteral("3gp"),
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"),
        QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("caf"), QStringLiteral("flac"),
        QStringLiteral("ogg"), QStringLiteral("oga"), QStringLiteral("opus"), QStringLiteral("pdf")};
    // The suffix is read from the URL's path, so a query after it does no harm. It is what follows
    // the last dot: "a.b.MP4" gives "MP4", which matches whatever its case.
    return extensions.contains(QFileInfo(url.path()).suffix(), Qt::CaseInsensitive);
}

// A range may end exactly at the end of the text, so a caller that reads the character at
// range.max() still has to test for the end first.
bool inside(TextRange range, qsizetype length)
{
    return range.location >= 0 && range.max() <= length;
}

// What the map is built from: the styling result's lists, whole or the part of them inside a
// stretch. Read through iterators only, so that any list the result keeps serves.
template <typename List> using ItemsOf = HiddenMarkdown::Entries<decltype(std::declval<const List&>().begin())>;
// Apart from the page breaks, which are copied, these are pairs of iterators into the styling
// result, so the result has to outlive this and stay unchanged while build reads it.
struct Sources {
    ItemsOf<decltype(StylingResult::hiddenRanges)> hiddenRanges;
    ItemsOf<decltype(StylingResult::inlineElements)> inlineElements;
    ItemsOf<decltype(StylingResult::thematicBreaks)> thematicBreaks;
    ItemsOf<decltype(StylingResult::codeRanges)> codeRanges;
    ItemsOf<decltype(StylingResult::images)> images;
    ItemsOf<decltype(StylingResult::math)> math;
    std::vector<TextRange> pageBreaks;
};

template <typename List> ItemsOf<List> whole(const List& list)
{
    return {list.begin(), list.end()};
}

Sources sourcesOf(const StylingResult& result)
{
    return {whole(result.hiddenRanges), whole(result.inlineElements), whole(result.thematicBreaks),
        whole(result.codeRanges), whole(result.images), whole(result.math), result.pageBreaks};
}

// The entries of a list sorted by location that start inside the stretch.
template <typename List> ItemsOf<List> startingIn(const List& list, TextRange stretch)
{
    // Positions are whole numbers, so "after 9" means from 10 on: a stretch of 5 at 10 takes the
    // entries that start at 10 to 14. One that starts at 15 belongs to what follows the stretch
    // and is kept by the splice in updated, which divides the old entries by their start in the
    // same way.
    const size_t first = list.firstAfter(stretch.location - 1);
    const size_t end = list.firstAfter(stretch.max() - 1, first, list.size());
    return {list.begin() + std::ptrdiff_t(first), list.begin() + std::ptrdiff_t(end)};
}

constexpr RangeOfItself itself;
constexpr FullRangeOf fullRangeOf;

// What the result holds inside the stretch.
Sources sourcesWithin(const StylingResult& result, TextRange stretch)
{
    Sources within{startingIn(result.hiddenRanges, stretch), startingIn(result.inlineElements, stretch),
        startingIn(result.thematicBreaks, stretch), startingIn(result.codeRanges, stretch),
        startingIn(result.images, stretch), startingIn(result.math, stretch), {}};
    // Page breaks keep the order they were found in.
    for (const TextRange page : result.pageBreaks)
        if (page.location >= stretch.location && page.location < stretch.max())
            within.pageBreaks.push_back(page);
    return within;
}

// The check first spares the usual sorted list a sort. The sort is stable, so entries with the
// same start keep the order of their source.
template <typename Item, typename RangeOf> void sortByStart(std::vector<Item>& items, RangeOf rangeOf)
{
    const auto byStart = [&](const Item& a, const Item& b) { return rangeOf(a).location < rangeOf(b).location; };
    if (!std::is_sorted(items.begin(), items.end(), byStart))
        std::stable_sort(items.begin(), items.end(), byStart);
}

// Gives 0 for an empty list. The result is the distance before a position from which near starts
// to look, so it has to be measured with the same range that the list is sorted by.
template <typename Item, typename RangeOf> qsizetype longest(const std::vector<Item>& items, RangeOf rangeOf)
{
    qsizetype length = 0;
    for (const Item& item : items)
        length = std::max(length, rangeOf(item).length);
    return length;
}

// The map's lists as built from their sources.
struct Built {
    std::vector<TextRange> runs;
    std::vector<TextRange> atoms;
    std::vector<InlineElement> pairs;
    std::vector<TextRange> blockOnly;
    std::vector<TextRange> dividers;
    std::vector<TextRange> code;
};

// The order of the stages matters. Footnote markers and dividers are found first because they
// become atoms, the atoms are sorted next because cutting the hidden ranges walks them in order,
// and the pieces left of the hidden ranges are joined into runs last.
Built build(const Sources& sources, const QString& text)
{
    Built built;
    built.code.assign(sources.codeRanges.begin(), sources.codeRanges.end());
    const qsizetype length = text.size();
    std::vector<TextRange> labelRuns;
    std::vector<TextRange> footnoteAtoms;
    built.pairs.reserve(sources.inlineElements.size());
    for (const InlineElement& element : sources.inlineElements) {
        const TextRange full = element.fullRange;
        if (!inside(full, length))
            continue;
        // A span that opens with "[^" is a footnote marker. At a line start and ending in a colon
        // it is the label of a note and is hidden as a run; elsewhere it is an atom. The length is
        // tested first so that both characters read belong to the span.
        if (full.length < 3 || text[full.location] != u'[' || text[full.location + 1] != u'^') {
            built.pairs.push_back(element);
        } else if ((full.location == 0 || text[full.location - 1] == u'\n') && text[full.max() - 1] == u':') {
            // The space after a label is hidden with it, so that the note's text starts flush: for
            // "[^1]: Note" at 0 the span is 0 to 5 and the run 0 to 6.
            const bool spaceAfter = full.max() < length && text[full.max()] == u' ';
            labelRuns.push_back({full.location, full.length + (spaceAfter ? 1 : 0)});
        } else {
            footnoteAtoms.push_back(full);
        }
    }

    for (TextRange line : sources.thematicBreaks) {
        // Takes the line break off the end, so "---" with "\r\n" after it goes from length 5 to 3.
        // The bound on line.max() comes before the reads because these ranges have not been
        // checked against the text.
        while (
            line.length > 0 && line.max() <= length && (text[line.max() - 1] == u'\n' || text[line.max() - 1] == u'\r'))
            --line.length;
        built.dividers.push_back(line);
    }
    std::vector<TextRange> pageBreaks;
    // Filtered here and not just in addAtom, because this list also goes into blockOnly as it
    // stands.
    for (const TextRange page : sources.pageBreaks)
        if (!page.isEmpty() && inside(page, length))
            pageBreaks.push_back(page);

    const auto addAtom = [&](TextRange range) {
        if (!range.isEmpty() && inside(range, length))
            built.atoms.push_back(range);
    };
    for (const ImagePlacement& image : sources.images)
        addAtom(image.range);
    for (const MathPlacement& formula : sources.math)
        addAtom(formula.range);
    for (const std::vector<TextRange>* list : {&footnoteAtoms, &built.dividers, &pageBreaks})
        for (const TextRange range : *list)
            addAtom(range);
    // The atoms were gathered kind by kind, so they have to be put in order of location before
    // reach is computed and before cutAtoms can stop at the first atom that starts past a run.
    std::stable_sort(
        built.atoms.begin(), built.atoms.end(), [](TextRange a, TextRange b) { return a.location < b.location; });

    // Runs never overlap an atom: the atom is cut out of them. The ends of the atoms up to each
    // index only rise, which finds the first atom that can reach a run: by stepping on while the
    // runs come in order, as they nearly always do, else by binary search.
    std::vector<qsizetype> reach(built.atoms.size());
    // Atoms may overlap, so their own ends need not rise: atoms at 0 to 10, 2 to 5 and 12 to 16
    // end at 10, 5 and 16, while reach holds 10, 10 and 16 and can be searched.
    qsizetype furthest = 0;
    for (size_t i = 0; i < built.atoms.size(); ++i)
        reach[i] = furthest = std::max(furthest, built.atoms[i].max());
    std::vector<TextRange> pieces;
    pieces.reserve(sources.hiddenRanges.size() + labelRuns.size());
    size_t reaching = 0;
    qsizetype previousStart = 0;
    // Keeps its place between calls. A position at or after the last one steps on from there; an
    // earlier one has to search again, since the index may already be past an atom that reaches
    // it. An atom that ends exactly at the position does not count as reaching it.
    const auto firstReaching = [&](qsizetype position) {
        if (position < previousStart)
            reaching = size_t(std::upper_bound(reach.begin(), reach.end(), position) - reach.begin());
        while (reaching < reach.size() && reach[reaching] <= position)
            ++reaching;
        previousStart = position;
        return reaching;
    };
    // Pushes what is left of a run once the atoms are taken out. A run from 2 to 12 with an atom
    // from 5 to 8 leaves 2 to 5 and 8 to 12; an atom that covers the rest of the run ends the work
    // early.
    const auto cutAtoms = [&](TextRange run) {
        if (run.isEmpty() || !inside(run, length))
            return;
        size_t i = firstReaching(run.location);
        for (; i < built.atoms.size() && built.atoms[i].location < run.max(); ++i) {
            const TextRange atom = built.atoms[i];
            // A later atom nested in an earlier one may end before what is left of the run. With
            // atoms at 0 to 10 and 2 to 5, the first cuts a run of 7 to 12 down to 10 to 12;
            // without this test the second would set it back to 5 to 12, over the first atom.
            if (!atom.intersects(run))
                continue;
            if (atom.location > run.location)
                pieces.push_back({run.location, atom.location - run.location});
            const qsizetype end = run.max();
            run = {std::min(atom.max(), end), end - std::min(atom.max(), end)};
            if (run.isEmpty())
                return;
        }
        pieces.push_back(run);
    };
    for (const TextRange hidden : sources.hiddenRanges)
        cutAtoms(hidden);
    // Kept as a count and not as an iterator: one run can be cut into several pieces, so adding
    // the labels may outgrow the reserved space and move the vector.
    const auto labels = qsizetype(pieces.size());
    for (const TextRange label : labelRuns)
        cutAtoms(label);
    // The hidden ranges of an edited text come sorted, and so do the labels: a merge suffices.
    const auto byLocation = [](TextRange a, TextRange b) { return a.location < b.location; };
    const auto middle = pieces.begin() + labels;
    if (std::is_sorted(pieces.begin(), middle, byLocation) && std::is_sorted(middle, pieces.end(), byLocation))
        std::inplace_merge(pieces.begin(), middle, pieces.end(), byLocation);
    else
        std::stable_sort(pieces.begin(), pieces.end(), byLocation);
    built.runs.reserve(pieces.size());
    for (const TextRange piece : pieces) {
        // Pieces that overlap or merely touch become one run: 0 to 2 and 2 to 5 give 0 to 5. So at
        // most one run touches a position, and the ends rise with the starts, which the searches
        // by end in run, runContaining and visibleCount need.
        if (!built.runs.empty() && built.runs.back().max() >= piece.location)
            built.runs.back() = built.runs.back().unionWith(piece);
        else
            built.runs.push_back(piece);
    }

    for (const ImagePlacement& image : sources.images) {
        const QString scheme = image.url.scheme();
        // An image that passes none of these tests is an atom but not in blockOnly, so it may
        // share its line with text.
        if (isMediaOrPdf(image.url) || scheme == QLatin1String("brellonwick-math")
            || scheme == QLatin1String("brellonwick-table"))
            built.blockOnly.push_back(image.range);
    }
    built.blockOnly.insert(built.blockOnly.end(), built.dividers.begin(), built.dividers.end());
    built.blockOnly.insert(built.blockOnly.end(), pageBreaks.begin(), pageBreaks.end());
    std::stable_sort(built.blockOnly.begin(), built.blockOnly.end(),
        [](TextRange a, TextRange b) { return a.location < b.location; });
    // Queries look entries up by their start; the styling leaves them in that order.
    sortByStart(built.pairs, fullRangeOf);
    sortByStart(built.dividers, itself);
    sortByStart(built.code, itself);
    return built;
}

} // namespace

// Literal text has no title gap. Dropping it here and in updated lets steppingOverGap use the gap
// without looking at literal.
HiddenMarkdown::HiddenMarkdown(const StylingResult& result, const QString& text, bool literal, bool keepsLineMarks,
    std::optional<qsizetype> titleGap)
    : text(text)
    , literal(literal)
    , keepsLineMarks(keepsLineMarks)
    , titleGap(literal ? std::nullopt : titleGap)
{
    Built built = build(sourcesOf(result), text);
    // The bounds are measured before the lists are moved out of built. Dividers count towards the
    // atoms' bound because besideBlock searches both lists with it.
    longestAtom = std::max(longest(built.atoms, itself), longest(built.dividers, itself));
    longestPair = longest(built.pairs, fullRangeOf);
    longestCode = longest(built.code, itself);
    runs = Ranges(std::move(built.runs));
    atoms = Ranges(std::move(built.atoms));
    pairs = Pairs(std::move(built.pairs));
    blockOnly = Ranges(std::move(built.blockOnly));
    dividers = Ranges(std::move(built.dividers));
    code = Ranges(std::move(built.code));
}

namespace {

// Leaves the old entries before the stretch, the new ones inside it, and the old ones after it moved
// by the shift; the lists are sorted by location. The chunks away from the stretch are shared.
template <typename List, typename RangeOf>
void splice(List& items, std::vector<typename List::value_type> inside, qsizetype start, qsizetype oldEnd,
    qsizetype shift, RangeOf rangeOf)
{
    // An entry belongs to the stretch by its start alone. Should oldEnd lie before start, after
    // would not exceed before, and taking the larger makes the splice a plain insertion.
    const size_t before = items.partitionPoint([&](const auto& item) { return rangeOf(item).location < start; });
    const size_t after = items.partitionPoint([&](const auto& item) { return rangeOf(item).location < oldEnd; });
    items.splice(before, std::max(before, after), std::move(inside), shift);
}

// Looks at the last run alone, so runs have to be added in rising order of location.
void appendJoining(std::vector<TextRange>& runs, TextRange run)
{
    if (!runs.empty() && runs.back().max() >= run.location)
        runs.back() = runs.back().unionWith(run);
    else
        runs.push_back(run);
}

// Runs join what touches them, so an old run may reach into the stretch from either side: it is
// cut at the stretch's ends, and the pieces join what the stretch now holds. Old runs never touch
// one another, so only the last run before the stretch and the first after it can join.
void spliceRuns(HiddenMarkdown::Ranges& runs, const std::vector<TextRange>& inside, qsizetype start, qsizetype oldEnd,
    qsizetype shift)
{
    // The first search goes by start and the second by end, so that a run crossing an end of the
    // stretch is found. A run from 8 to 20 over an old stretch of 10 to 15 is both the last before
    // and the first after: with a shift of 3 it leaves 8 to 10 and 18 to 23, which are one run
    // again if the new stretch is hidden throughout.
    const size_t before = runs.partitionPoint([start](TextRange run) { return run.location < start; });
    const size_t after = runs.partitionPoint([oldEnd](TextRange run) { return run.max() <= oldEnd; });
    std::vector<TextRange> joined;
    size_t from = before;
    if (from > 0) {
        --from;
        const TextRange last = runs[from];
        joined.push_back({last.location, std::min(last.max(), start) - last.location});
    }
    for (const TextRange run : inside)
        appendJoining(joined, run);
    size_t to = after;
    if (to < runs.size()) {
        const TextRange first = runs[to];
        // The cut is made in old positions and moved afterwards. This run ends after oldEnd, so
        // the piece is never empty.
        const qsizetype cut = std::max(first.location, oldEnd);
        appendJoining(joined, {cut + shift, first.max() - cut});
        ++to;
    }
    runs.splice(from, std::max(from, to), std::move(joined), shift);
}

} // namespace

HiddenMarkdown HiddenMarkdown::updated(const StylingResult& result, const QString& newText, TextRange stretch,
    qsizetype shift, std::optional<qsizetype> newTitleGap) &&
{
    Built inside = build(sourcesWithin(result, stretch), newText);
    const qsizetype start = stretch.location;
    // The stretch is given in the new text, while the old lists still hold old positions: a
    // stretch of 10 to 18 with a shift of 3 replaced 10 to 15.
    const qsizetype oldEnd = stretch.max() - shift;
    text = newText;
    titleGap = literal ? std::nullopt : newTitleGap;
    // A bound left too high once its longest entry is gone merely makes near look at more entries;
    // one too low would make it miss some.
    longestAtom = std::max({longestAtom, longest(inside.atoms, itself), longest(inside.dividers, itself)});
    longestPair = std::max(longestPair, longest(inside.pairs, fullRangeOf));
    longestCode = std::max(longestCode, longest(inside.code, itself));
    spliceRuns(runs, inside.runs, start, oldEnd, shift);
    splice(atoms, std::move(inside.atoms), start, oldEnd, shift, itself);
    splice(pairs, std::move(inside.pairs), start, oldEnd, shift, fullRangeOf);
    splice(blockOnly, std::move(inside.blockOnly), start, oldEnd, shift, itself);
    splice(dividers, std::move(inside.dividers), start, oldEnd, shift, itself);
    splice(code, std::move(inside.code), start, oldEnd, shift, itself);
    return std::move(*this);
}

std::optional<TextRange> HiddenMarkdown::run(qsizetype touching) const
{
    // The strict comparison keeps a run that ends at the position: a run from 4 to 6 is found at
    // 4, 5 and 6.
    const size_t at = runs.partitionPoint([touching](TextRange run) { return run.max() < touching; });
    if (at < runs.size() && runs[at].location <= touching)
        return runs[at];
    return std::nullopt;
}

// Unlike run, leaves out the end: a run from 4 to 6 is found at 4 and 5 but not at 6, where the
// character is visible.
std::optional<TextRange> HiddenMarkdown::runContaining(qsizetype position) const
{
    const size_t at = runs.partitionPoint([position](TextRange run) { return run.max() <= position; });
    if (at < runs.size() && runs[at].location <= position)
        return runs[at];
    return std::nullopt;
}

// Takes the hidden part of each run off the distance: from 0 to 10 with runs at 0 to 2 and 8 to 12
// it gives 6. Needs from at or before to, and counts QString's UTF-16 units, not composed
// characters.
qsizetype HiddenMarkdown::visibleCount(qsizetype from, qsizetype to) const
{
    qsizetype count = to - from;
    auto at = runs.begin() + std::ptrdiff_t(runs.partitionPoint([from](TextRange run) { return run.max() <= from; }));
    for (; at != runs.end() && at->location < to; ++at)
        count -= at->intersection({from, to - from}).length;
    return count;
}

bool HiddenMarkdown::isMarkupBetweenWords(TextRange range) const
{
    bool hidden = false;
    for (qsizetype i = range.location; i < range.max() && i < text.size(); ++i) {
        if (const std::optional<TextRange> run = runContaining(i)) {
            hidden = true;
            // The loop's own step then lands on the end of the run.
            i = run->max() - 1;
        } else if (text[i] != u' ' && text[i] != u'\t') {
            return false;
        }
    }
    return hidden;
}

std::optional<TextRange> HiddenMarkdown::replaceableSource(TextRange source) const
{
    // "b** " in "a **b** c" is 4 to 8; it holds the content 4 to 5 but not the span 2 to 7, so it
    // widens to 2 to 8. In "**bold**", 4 to 8 takes just half of the content and gives nothing.
    for (bool widened = true; widened;) {
        widened = false;
        for (const InlineElement& pair : near(pairs, source, longestPair)) {
            const TextRange full = pair.fullRange;
            const TextRange content = pair.contentRange;
            if (!full.intersects(source) || source.contains(full) || content.contains(source))
                continue;
            if (!source.contains(content))
                return std::nullopt;
            const qsizetype start = std::min(source.location, full.location);
            source = {start, std::max(source.max(), full.max()) - start};
            widened = true;
            // The wider source may meet spans that this search did not look at, so the search
            // starts over. The span just taken in is now inside the source and is skipped, so the
            // loop comes to an end.
            break;
        }
    }
    return source;
}

// A mark at a line start leaves the caret after it, where the line's text begins. Other runs leave
// it in front, except a closing delimiter longer than one character that starts with "]": in "x
// [a](u)" the run from 4 to 8 gives 8, so that typing there does not lengthen the link's text. The
// span's end is returned and not the run's, as the run may have joined further markup.
qsizetype HiddenMarkdown::rest(TextRange run) const
{
    if (run.location == 0 || text[run.location - 1] == u'\n')
        return run.max();
    for (const InlineElement& pair : near(pairs, run, longestPair)) {
        if (pair.closeDelimiterLength <= 1)
            continue;
        const qsizetype closing = pair.fullRange.max() - pair.closeDelimiterLength;
        if (closing >= run.location && closing < run.max() && text[closing] == u']')
            return pair.fullRange.max();
    }
    return run.location;
}

// The range has to end at a line break or at the end of the text, and to start its line or follow
// nothing but a list marker and blanks.
bool HiddenMarkdown::isBlock(TextRange range) const
{
    const qsizetype length = text.size();
    if (range.max() != length && (range.max() > length || text[range.max()] != u'\n'))
        return false;
    if (range.location == 0 || text[range.location - 1] == u'\n')
        return true;
    const auto marker = ListMarkerParser::marker(text, range.location);
    if (!marker || marker->contentStart > range.location)
        return false;
    return QStringView(text).mid(marker->contentStart, range.location - marker->contentStart).trimmed().isEmpty();
}

// An atom counts if it touches from outside, ending at before or starting at after, and stands on
// a line of its own. Dividers are whole lines already, so touching is enough for them.
bool HiddenMarkdown::besideBlock(qsizetype before, qsizetype after) const
{
    const auto touches = [&](TextRange block) { return block.max() == before || block.location == after; };
    const TextRange between{std::min(before, after), std::abs(after - before)};
    for (const TextRange atom : near(atoms, between, longestAtom))
        if (touches(atom) && isBlock(atom))
            return true;
    const auto nearDividers = near(dividers, between, longestAtom);
    return std::any_of(nearDividers.begin(), nearDividers.end(), touches);
}

bool HiddenMarkdown::inCode(qsizetype position) const
{
    const auto nearCode = near(code, {position, 0}, longestCode);
    return std::any_of(nearCode.begin(), nearCode.end(), [&](TextRange range) { return range.contains(position); });
}

// The gap is the position between two line breaks with text on both sides: 2 in "a\n\nb". With
// three breaks in a row no position qualifies, so the caret can rest on the extra empty line. The
// bounds come first because characters from p - 2 to p + 1 are read.
bool HiddenMarkdown::isParagraphGap(qsizetype p) const
{
    if (literal || p < 2 || p + 1 >= text.size())
        return false;
    if (text[p - 1] != u'\n' || text[p] != u'\n' || text[p - 2] == u'\n' || text[p + 1] == u'\n')
        return false;
    if (inCode(p))
        return false;
    return !besideBlock(p - 1, p + 1);
}

// In "a\n\nb" the caret at 2 goes to 3 when moving forward and to 1 otherwise, so the empty line
// is never a stop.
qsizetype HiddenMarkdown::steppingOverGap(qsizetype p, bool forward) const
{
    if ((titleGap && *titleGap == p && p > 0 && p + 1 <= text.size()) || isParagraphGap(p))
        return forward ? p + 1 : p - 1;
    return p;
}

// Atoms come first, then gaps, then runs. The direction is taken from previous, and a caret that
// has not moved counts as moving backward.
qsizetype HiddenMarkdown::caret(qsizetype p, qsizetype previous, bool byCharacter) const
{
    const bool forward = previous < p;
    for (const TextRange atom : near(atoms, {p, 0}, longestAtom))
        if (atom.location < p && p < atom.max())
            return forward ? atom.max() : atom.location;
    std::optional<TextRange> touched = run(p);
    if (!touched) {
        // Stepping down over a gap lands at a line start, which may hold a hidden mark.
        const qsizetype stepped = steppingOverGap(p, forward);
        const std::optional<TextRange> mark = stepped == p ? std::nullopt : run(stepped);
        return mark && mark->location == stepped ? rest(*mark) : stepped;
    }
    // In "a**b**c" with the markers hidden, going right from 1 to 2 crosses nothing visible. The
    // caret is carried over "b" to 4, touches the closing run there and rests in front of it, at
    // 4.
    if (byCharacter && p != previous && visibleCount(std::min(p, previous), std::max(p, previous)) == 0) {
        // The move crossed only hidden text: carry it one visible character further.
        qsizetype c;
        if (forward) {
            if (touched->max() >= text.size())
                return rest(*touched);
            // Steps over a whole composed character, so the caret does not land between a letter
            // and its combining mark.
            c = ComposedCharacters::rangeAt(text, touched->max()).max();
        } else {
            if (touched->location <= 0)
                return rest(*touched);
            c = ComposedCharacters::rangeAt(text, touched->location - 1).location;
        }
        const auto next = run(c);
        if (!next)
            return c;
        touched = next;
    }
    return rest(*touched);
}

// Each end inside an atom moves outward: with an atom at 4 to 9, a selection of 6 to 12 becomes 4
// to 12, and an empty one at 6 becomes the whole atom. An end on an atom's edge stays, and hidden
// runs do not widen anything.
TextRange HiddenMarkdown::selection(TextRange range) const
{
    qsizetype start = range.location;
    qsizetype end = range.max();
    for (const TextRange atom : near(atoms, {start, 0}, longestAtom))
        if (atom.location < start && start < atom.max()) {
            start = atom.location;
            break;
        }
    for (const TextRange atom : near(atoms, {end, 0}, longestAtom))
        if (atom.location < end && end < atom.max()) {
            end = atom.max();
            break;
        }
    return {start, end - start};
}

bool HiddenMarkdown::PendingStyle::holds(const QString& held, const QString& marker)
{
    // Has to come first, as the marker's first character is read below. Held text of two
    // characters holds nothing but itself: "**" does not hold "*".
    if (marker.isEmpty())
        return false;
    if (held == marker)
        return true;
    return held.size() == 3 && held[1] == held[0] && held[2] == held[0] && held[0] == marker[0];
}

} // namespace bw
