/*
 * Finds emphasis runs, notes and scene numbers in one range of a text and returns them as
 * positions in the whole text. Each function wraps its text and range in a Region, whose bounded
 * lookups make neighbours outside the range count as absent. Emphasis and notes walk openers from
 * left to right and ask forward searches for the nearest closer and line end, rejecting a closer
 * that lies past that line end. Those searches keep their progress between openers, so openers
 * have to be visited in ascending order. Scene numbers are instead read backwards from the end of
 * the range.
 */
#include "document/screenplay/ScreenplayPatterns.h"

#include "text/CharacterSets.h"
#include "text/ForwardScan.h"
#include "text/LeftmostMatches.h"
#include "text/RegexClasses.h"

#include <algorithm>

namespace bw::ScreenplayPatterns {

namespace {

// A region of the text with the pattern syntax's view of it.
struct Region {
    Region(const QString& text, TextRange range, std::span<const TextRange> hidden = {})
        : text(text)
        , start(range.location)
        , end(range.max())
    {
        // A region is a line or less: only the few hidden ranges on it are kept.
        for (const TextRange range : hidden)
            if (range.intersects({start, end - start}))
                this->hidden.push_back(range);
    }

    // Tests the bounds before the text is indexed, so callers may ask about position - 1 or
    // position + 1 at either edge and get false. A hidden unit equals no character.
    bool is(qsizetype position, char16_t c) const
    {
        return position >= start && position < end && text[position] == c && !isHidden(position);
    }
    bool isHidden(qsizetype position) const
    {
        return std::any_of(
            hidden.begin(), hidden.end(), [position](TextRange range) { return range.contains(position); });
    }
    bool isSpace(qsizetype position) const { return RegexClasses::isSpace(text[position].unicode()); }
    bool endsLine(qsizetype position) const { return CharacterSets::isNewline(text[position].unicode()); }
    // Whether a mark may close a run with the unit before it: neither white space nor a backslash.
    bool closesAfter(qsizetype position) const { return !isSpace(position - 1) && text[position - 1] != u'\\'; }

    // Joins a surrogate pair before classifying, since half a pair says nothing about the letter
    // it belongs to. The pair is joined only when both halves are in the region, and at the
    // region's start there is no character before.
    bool isWordCharacterBefore(qsizetype position) const
    {
        if (position <= start)
            return false;
        char32_t c = text[position - 1].unicode();
        if (QChar::isLowSurrogate(c) && position - 2 >= start && text[position - 2].isHighSurrogate())
            c = QChar::surrogateToUcs4(text[position - 2], text[position - 1]);
        return RegexClasses::isWordCharacter(c);
    }

    bool isWordCharacterAt(qsizetype position) const
    {
        if (position >= end)
            return false;
        char32_t c = text[position].unicode();
        if (QChar::isHighSurrogate(c) && position + 1 < end && text[position + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[position], text[position + 1]);
        return RegexClasses::isWordCharacter(c);
    }

    bool isSpaceOrTab(qsizetype position) const { return is(position, u' ') || is(position, u'\t'); }

    // Where "$" holds: at the end, and before a line terminator that ends the region (CR LF
    // counting as one).
    bool isEnd(qsizetype position) const
    {
        // For a region "a\r\n" of length 3 this holds at 3 and at 1, but not at 2, since the
        // position between CR and LF is not before a whole terminator.
        if (position == end)
            return true;
        if (position == end - 1)
            return endsLine(position) && !(text[position] == u'\n' && is(position - 1, u'\r'));
        return position == end - 2 && text[position] == u'\r' && text[position + 1] == u'\n';
    }

    // The last position before a given one that holds c; -1 when there is none.
    qsizetype lastBefore(qsizetype position, char16_t c) const
    {
        // Decrements before reading, so the given position itself is excluded and the region's end
        // is a valid argument.
        while (--position >= start) {
            if (text[position] == c)
                return position;
        }
        return -1;
    }

    // Counts asterisks from position, stopping at most, at the region's end or at a hidden unit. A
    // result equal to most therefore means at least that many, not exactly that many.
    qsizetype asteriskRun(qsizetype position, qsizetype most) const
    {
        qsizetype length = 0;
        while (length < most && is(position + length, u'*'))
            ++length;
        return length;
    }

    const QString& text;
    const qsizetype start;
    const qsizetype end;
    std::vector<TextRange> hidden;
};

// Holds the searches shared by the openers of one range. m_region is declared before them because
// their initializers read its end and their tests call it. Progress is kept in the searches, so a
// scan serves a single pass.
class EmphasisScan {
public:
    EmphasisScan(const QString& text, TextRange range, std::span<const TextRange> hidden)
        : m_region(text, range, hidden)
        , m_lineEnd(m_region.end, [this](qsizetype p) { return m_region.endsLine(p); })
        , m_asteriskClosers {
            asteriskCloser(1),
            asteriskCloser(2),
            asteriskCloser(3),
        }
        , m_underscoreCloser(m_region.end, [this](qsizetype p) {
            return m_region.is(p, u'_') && m_region.closesAfter(p) && !m_region.isWordCharacterAt(p + 1);
        })
    {
    }
    // The searches' tests point back at this scan.
    EmphasisScan(const EmphasisScan&) = delete;
    EmphasisScan& operator=(const EmphasisScan&) = delete;

    std::vector<Screenplay::Emphasis> runs()
    {
        // The second function gives the end of a run, past its closing mark, as the place to go on
        // from. Marks inside a run are left for a caller that scans the inner range.
        return leftmostMatches<Screenplay::Emphasis>(
            m_region.start, m_region.end, [this](qsizetype p) { return runAt(p); },
            [](const Screenplay::Emphasis& run) { return run.range.max(); });
    }

private:
    // One search per mark length, because asteriskRunAt tries 3, 2, then 1 and so asks from opener
    // + 4, then + 3, then + 2. A single search would have to go back, while for one length the
    // starting points only grow with the opener.
    ForwardScan asteriskCloser(qsizetype length)
    {
        return ForwardScan(m_region.end, [this, length](qsizetype p) {
            return m_region.asteriskRun(p, length) == length && m_region.closesAfter(p);
        });
    }

    // Whether content may start here and run, without crossing a line's end, to a closer.
    bool contentStarts(qsizetype position) const { return position < m_region.end && !m_region.isSpace(position); }

    std::optional<Screenplay::Emphasis> runAt(qsizetype opener)
    {
        if (m_region.is(opener, u'*') && !m_region.is(opener - 1, u'\\'))
            return asteriskRunAt(opener);
        if (m_region.is(opener, u'_') && !m_region.is(opener - 1, u'\\') && !m_region.isWordCharacterBefore(opener))
            return underscoreRunAt(opener);
        return std::nullopt;
    }

    std::optional<Screenplay::Emphasis> asteriskRunAt(qsizetype opener)
    {
        // Asked from the opener rather than from the content, so that the position is the same for
        // each length and also ascends when underscore openers use this search.
        const qsizetype lineEnd = m_lineEnd.from(opener + 1);
        // The longest mark first, as the pattern's greedy {1,3} gives back one asterisk at a time.
        for (qsizetype length = m_region.asteriskRun(opener, 3); length >= 1; --length) {
            const qsizetype content = opener + length;
            // White space after a longer mark does not rule out a shorter one, whose content then
            // begins with an asterisk.
            if (!contentStarts(content))
                continue;
            // Starting one past the content's first unit keeps the content from being empty. In
            // "**a*" length 2 finds no closer; length 1 has its content at 1, searches from 2 and
            // closes at 3, giving an italic run over all four units.
            const qsizetype closer = m_asteriskClosers[length - 1].from(content + 1);
            if (closer < m_region.end && closer <= lineEnd) {
                const int mark = int(length);
                // One asterisk is italic, two are bold and three are both, hence mark >= 2 for
                // bold and mark != 2 for italic.
                return Screenplay::Emphasis{{opener, closer + length - opener}, mark, mark >= 2, mark != 2, false};
            }
        }
        return std::nullopt;
    }

    std::optional<Screenplay::Emphasis> underscoreRunAt(qsizetype opener)
    {
        const qsizetype content = opener + 1;
        if (!contentStarts(content))
            return std::nullopt;
        // The closer must not be followed by a word character. In "_a_b_" the underscore at 2 is
        // passed over because "b" follows, and the one at 4 closes a run of length 5.
        const qsizetype closer = m_underscoreCloser.from(content + 1);
        if (closer >= m_region.end || closer > m_lineEnd.from(opener + 1))
            return std::nullopt;
        return Screenplay::Emphasis{{opener, closer + 1 - opener}, 1, false, false, true};
    }

    Region m_region;
    ForwardScan m_lineEnd;
    ForwardScan m_asteriskClosers[3];
    ForwardScan m_underscoreCloser;
};

} // namespace

std::vector<Screenplay::Emphasis> emphases(const QString& text, TextRange range, std::span<const TextRange> hidden)
{
    return EmphasisScan(text, range, hidden).runs();
}

std::vector<TextRange> notes(const QString& text, TextRange range)
{
    const Region region(text, range);
    ForwardScan lineEnd(region.end, [&](qsizetype p) { return region.endsLine(p); });
    // The bounded lookup of p + 1 keeps a lone "]" at the region's end from counting as a closer.
    ForwardScan closer(region.end, [&](qsizetype p) { return region.is(p, u']') && region.is(p + 1, u']'); });
    std::vector<TextRange> found;
    qsizetype position = region.start;
    while (position < region.end) {
        if (region.is(position, u'[') && region.is(position + 1, u'[')) {
            // Searching from just behind the opener allows an empty note: "[[]]" closes at 2 and
            // gives length 4. For "[[[a]]" the note begins at the first bracket and takes in the
            // third.
            const qsizetype close = closer.from(position + 2);
            if (close < region.end && close <= lineEnd.from(position + 2)) {
                found.push_back({position, close + 2 - position});
                position = close + 2;
                continue;
            }
        }
        // Without a closer on the same line, only one unit is passed, so the second bracket can
        // still open a note with a third.
        ++position;
    }
    return found;
}

std::optional<TextRange> sceneNumber(const QString& text, TextRange range)
{
    const Region region(text, range);
    // Only spaces and tabs may follow the closing "#", so it is the last one; no "#" can lie
    // inside the number, so the opening one is the one before.
    const qsizetype closer = region.lastBefore(region.end, u'#');
    if (closer < 0)
        return std::nullopt;
    qsizetype end = closer + 1;
    while (region.isSpaceOrTab(end))
        ++end;
    const qsizetype opener = region.lastBefore(closer, u'#');
    // Order matters: opener < 0 has to be ruled out before the slice is taken. An empty number
    // such as "##" is refused, as is one that runs over a line feed or has other text behind its
    // closing "#".
    if (!region.isEnd(end) || opener < 0 || opener + 1 == closer
        || QStringView(text).sliced(opener + 1, closer - opener - 1).contains(u'\n'))
        return std::nullopt;
    qsizetype start = opener;
    while (region.isSpaceOrTab(start - 1))
        --start;
    // For "INT. A #1# " the marks are at 7 and 9, end moves to 11 and start back to 6, so the
    // result is location 6, length 5. A line terminator behind the spaces is left out.
    return TextRange{start, end - start};
}

} // namespace bw::ScreenplayPatterns
