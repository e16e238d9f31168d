#include "document/screenplay/Screenplay.h"

#include "document/screenplay/ScreenplayPatterns.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <algorithm>
#include <limits>

namespace bw {

namespace {

using Kind = Screenplay::Element::Kind;

// In ASCII just the space and the tab are trimmed, so a line holding another control character is
// not blank. Past ASCII the space separators count too, such as the no-break space.
bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'\t' || (c.unicode() > 0x7F && c.category() == QChar::Separator_Space);
}

// Offsets into the text the line was cut from, each end exclusive. A blank line has an empty
// trimmed range, so code that reads the character at trimmedStart must rule out blank lines first.
struct Line {
    qsizetype start = 0;
    qsizetype end = 0; // before the terminator
    qsizetype trimmedStart = 0;
    qsizetype trimmedEnd = 0;

    TextRange range() const { return {start, end - start}; }
    TextRange trimmedRange() const { return {trimmedStart, trimmedEnd - trimmedStart}; }
    bool isBlank() const { return trimmedStart == trimmedEnd; }
};

std::vector<Line> cutLines(const QString& text)
{
    const std::vector<LineRule::Bounds> bounds = LineRule::lines(text);
    std::vector<Line> lines;
    lines.reserve(bounds.size());
    for (const LineRule::Bounds& b : bounds) {
        Line line{b.start, b.contentsEnd, b.start, b.contentsEnd};
        // The front is trimmed first: on a blank line it runs up to the end, and the loop from the
        // back then has nothing left to do.
        while (line.trimmedStart < line.trimmedEnd && isTrimmed(text[line.trimmedStart]))
            ++line.trimmedStart;
        while (line.trimmedEnd > line.trimmedStart && isTrimmed(text[line.trimmedEnd - 1]))
            --line.trimmedEnd;
        lines.push_back(line);
    }
    return lines;
}

std::vector<TextRange> findBoneyards(const QString& text)
{
    std::vector<TextRange> boneyards;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype open = text.indexOf(QLatin1String("/*"), from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
        const qsizetype end = close < 0 ? text.size() : close + 2;
        boneyards.push_back({open, end - open});
        from = end;
    }
    return boneyards;
}

bool isOutlineElement(const Screenplay::Element& element)
{
    return element.kind == Kind::section || element.kind == Kind::sceneHeading;
}

qsizetype outlineElementsIn(std::vector<Screenplay::Element>::const_iterator first,
    std::vector<Screenplay::Element>::const_iterator end)
{
    return std::count_if(first, end, isOutlineElement);
}

// Overlapping pairs count separately: "[[[" holds two. noteOpenersChange must count the same way,
// or the running total would drift from what a full parse finds.
qsizetype noteOpenersIn(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        count += text[i] == u'[' && text[i + 1] == u'[';
    return count;
}

// Only a "[[" with a character inside the replaced stretch can be made or broken: the ones that
// lie across its ends are read with the character on either side.
qsizetype noteOpenersChange(const QString& newText, const TextChange& change, const QString& replaced)
{
    const qsizetype start = change.range.location;
    const qsizetype end = change.range.max();
    // The characters on either side lie outside the change, so they are the same in both texts.
    // Typing a second "[" into "a[b" compares "[[b" with "[b", a change of one.
    const QString lead = start > 0 ? newText.mid(start - 1, 1) : QString();
    const QString trail = end < newText.size() ? newText.mid(end, 1) : QString();
    return noteOpenersIn(lead + newText.mid(start, change.range.length) + trail)
        - noteOpenersIn(lead + replaced + trail);
}

// Classifies lines in order, one element each, carrying the in-dialogue state from line to line.
class LineClassifier {
public:
    // Keeps references, so the text, the lines and the screenplay must outlive the classifier. The
    // screenplay's boneyards must be filled in beforehand, as offsets into this same text.
    LineClassifier(const QString& text, const std::vector<Line>& lines, Screenplay& screenplay)
        : m_text(text)
        , m_lines(lines)
        , m_screenplay(screenplay)
    {
    }

    // Returns the first line after the title page, 0 when there is none.
    size_t appendTitlePage()
    {
        // There must be at least one line. The first line alone decides whether there is a title
        // page: it needs a key from the known set, while later lines may use any key that has the
        // right form.
        const std::optional<TextRange> firstKey = Screenplay::titleKey(m_text, m_lines.front().range());
        if (!firstKey || !Screenplay::titleKeys().contains(keyName(*firstKey)))
            return 0;
        size_t i = 0;
        // The blank line that ends the title page is not consumed; its index is returned, so
        // appendLines makes the element for it.
        for (; i < m_lines.size() && !m_lines[i].isBlank(); ++i) {
            const std::optional<TextRange> key = Screenplay::titleKey(m_text, m_lines[i].range());
            Screenplay::Element element{key ? Kind::titleKey : Kind::titleValue, 0, m_lines[i].range(), {}, false, {}};
            if (key)
                element.marks.push_back(*key);
            m_screenplay.elements.push_back(std::move(element));
        }
        return i;
    }

    void appendLines(size_t first)
    {
        for (size_t i = first; i < m_lines.size(); ++i)
            m_screenplay.elements.push_back(classify(i));
    }

private:
    // The key's range includes its colon, which the shortened length drops: "Draft Date:" becomes
    // "draft date".
    QString keyName(TextRange key) const { return m_text.mid(key.location, key.length - 1).toLower(); }

    // Positions outside the text count as blank, so the first line has a blank line before it and
    // the last one has a blank line after it.
    bool isBlank(qsizetype i) const { return i < 0 || i >= qsizetype(m_lines.size()) || m_lines[size_t(i)].isBlank(); }

    QStringView trimmedText(const Line& line) const
    {
        return QStringView(m_text).mid(line.trimmedStart, line.trimmedEnd - line.trimmedStart);
    }

    bool liesInBoneyard(const Line& line)
    {
        const std::vector<TextRange>& boneyards = m_screenplay.boneyards;
        while (m_boneyard < boneyards.size() && boneyards[m_boneyard].max() < line.end)
            ++m_boneyard;
        return m_boneyard < boneyards.size() && boneyards[m_boneyard].location <= line.start;
    }

    // A mark character at position and the spaces after it, up to the end of the line.
    TextRange markWithSpaces(qsizetype position, const Line& line) const
    {
        qsizetype end = position + 1;
        while (end < line.end && m_text[end] == u' ')
            ++end;
        return {position, end - position};
    }

    Screenplay::Element make(Kind kind, const Line& line, std::vector<TextRange> marks = {}) const
    {
        return {kind, 0, line.range(), std::move(marks), false, {}};
    }

    // Blankness is tested before the boneyards, so a blank line inside one is still blank and can
    // end a dialogue. A boneyard line leaves the dialogue state alone, and the speech goes on
    // after it.
    Screenplay::Element classify(size_t i)
    {
        const Line& line = m_lines[i];
        if (line.isBlank()) {
            // Two or more white-space characters keep a dialogue going; none of them combine,
            // so units count as characters here.
            if (m_inDialogue && line.end - line.start >= 2)
                return make(Kind::dialogue, line);
            m_inDialogue = false;
            return make(Kind::blank, line);
        }
        if (liesInBoneyard(line))
            return make(Kind::boneyard, line);
        return m_inDialogue ? classifyInDialogue(line) : classifyOutsideDialogue(i);
    }

    // A speech reads two marks, "(" and "~". Anything else is spoken text, even a line that would
    // be a section or scene heading outside a dialogue.
    Screenplay::Element classifyInDialogue(const Line& line) const
    {
        const QChar first = m_text[line.trimmedStart];
        if (first == u'(')
            return make(Kind::parenthetical, line);
        if (first == u'~')
            return make(Kind::lyric, line, {markWithSpaces(line.trimmedStart, line)});
        return make(Kind::dialogue, line);
    }

    Screenplay::Element classifyOutsideDialogue(size_t i)
    {
        const Line& line = m_lines[i];
        const QStringView trimmed = trimmedText(line);
        // The marks sit on the first character of the trimmed line.
        const qsizetype start = line.trimmedStart;
        // The line is not blank here, as classify has dealt with blank lines, so there is a first
        // character. The order of the tests below matters: explicit marks win over guesses from
        // the wording, and "===" must be tested before the single "=" of a synopsis.
        const QChar first = trimmed.front();
        const bool previousBlank = i == 0 || isBlank(qsizetype(i) - 1);
        const bool nextBlank = isBlank(qsizetype(i) + 1);

        if (trimmed.startsWith(u"===") && isOnly(trimmed, u'='))
            return make(Kind::pageBreak, line);
        if (first == u'!')
            return make(Kind::action, line, {{start, 1}});
        if (first == u'#')
            return section(line);
        if (first == u'=')
            return make(Kind::synopsis, line, {markWithSpaces(start, line)});
        if (first == u'~')
            return make(Kind::lyric, line, {markWithSpaces(start, line)});
        if (first == u'>')
            return trimmed.size() >= 2 && trimmed.back() == u'<'
                ? centered(line)
                : make(Kind::transition, line, {markWithSpaces(start, line)});
        // A second dot rules out a heading, so a line opening with an ellipsis stays action unless
        // a later test takes it.
        if (first == u'.' && trimmed.size() >= 2 && trimmed[1] != u'.')
            return sceneHeading(line, {{start, 1}});
        if (first == u'@')
            return character(i, {{start, 1}});
        // The guesses run from the most specific to the least. An upper-case heading or a line
        // ending in "TO:" could also pass for a character cue, so the cue is tried last.
        if (previousBlank && nextBlank && Screenplay::sceneHeading().hasMatch(m_text, line.trimmedRange()))
            return sceneHeading(line, {});
        if (previousBlank && nextBlank && trimmed.endsWith(u"TO:") && Screenplay::isUppercase(trimmed))
            return make(Kind::transition, line);
        if (previousBlank && isCharacterCue(i))
            return character(i, {});
        return make(Kind::action, line);
    }

    static bool isOnly(QStringView text, QChar c)
    {
        return std::all_of(text.begin(), text.end(), [c](QChar x) { return x == c; });
    }

    // The level is the number of "#" at the start, and the mark also takes the spaces behind them:
    // "## Act" has level 2 and a mark of length 3.
    Screenplay::Element section(const Line& line) const
    {
        qsizetype end = line.trimmedStart;
        while (end < line.end && m_text[end] == u'#')
            ++end;
        Screenplay::Element element = make(Kind::section, line);
        element.level = int(end - line.trimmedStart);
        while (end < line.end && m_text[end] == u' ')
            ++end;
        element.marks.push_back({line.trimmedStart, end - line.trimmedStart});
        return element;
    }

    // In "> A <" the opening mark is at 0 with length 2 and the closing one at 3 with length 2,
    // leaving the "A" between them.
    Screenplay::Element centered(const Line& line) const
    {
        const TextRange opening = markWithSpaces(line.trimmedStart, line);
        const qsizetype closer = line.trimmedEnd - 1;
        qsizetype closingStart = closer;
        // Spaces between the markers belong to the opening mark only, so the marks never overlap.
        while (closingStart > opening.max() && m_text[closingStart - 1] == u' ')
            --closingStart;
        return make(Kind::centered, line, {opening, {closingStart, closer + 1 - closingStart}});
    }

    Screenplay::Element sceneHeading(const Line& line, std::vector<TextRange> marks) const
    {
        Screenplay::Element element = make(Kind::sceneHeading, line, std::move(marks));
        const std::optional<TextRange> number = ScreenplayPatterns::sceneNumber(m_text, line.range());
        if (number && number->location > line.start)
            element.sceneNumber = number;
        return element;
    }

    // A cue starts at the line's very beginning, is upper case and normally has a line of text
    // right below. It is also accepted above a completely empty line when that line is the last,
    // or when exactly one more blank line and then text follow: "BOB", "", "", "Hello" makes a cue
    // of "BOB". That case reads three lines ahead, so the lookahead constant must grow with any
    // test that reads further.
    bool isCharacterCue(size_t i) const
    {
        const Line& line = m_lines[i];
        if (indentation(line) > 0)
            return false;
        if (!Screenplay::isUppercase(trimmedText(line)))
            return false;
        const qsizetype next = qsizetype(i) + 1;
        if (!isBlank(next))
            return true;
        if (next >= qsizetype(m_lines.size()) || m_lines[size_t(next)].end != m_lines[size_t(next)].start)
            return false;
        const bool nextIsLast = next == qsizetype(m_lines.size()) - 1;
        return nextIsLast || (isBlank(next + 1) && !isBlank(next + 2));
    }

    qsizetype indentation(const Line& line) const
    {
        qsizetype end = line.start;
        while (end < line.end && (m_text[end] == u' ' || m_text[end] == u'\t'))
            ++end;
        return end - line.start;
    }

    Screenplay::Element character(size_t i, std::vector<TextRange> marks)
    {
        const Line& line = m_lines[i];
        Screenplay::Element element = make(Kind::character, line, std::move(marks));
        noteDual(element);
        // A blank line right below opens no dialogue, even one with the two spaces that would keep
        // a running dialogue going.
        m_inDialogue = !isBlank(qsizetype(i) + 1);
        return element;
    }

    // A cue ending in "^" (trailing spaces aside) is the second speaker of a dual dialogue; the
    // mark runs from the spaces before the "^" through it.
    void noteDual(Screenplay::Element& element) const
    {
        const TextRange range = element.range;
        qsizetype end = range.max();
        while (end > range.location && m_text[end - 1] == u' ')
            --end;
        if (end == range.location || m_text[end - 1] != u'^')
            return;
        qsizetype start = end - 1;
        while (start > range.location && m_text[start - 1] == u' ')
            --start;
        element.isDual = true;
        // Added after a possible "@" mark, so the marks stay in text order: "@BOB ^" has one at 0
        // with length 1 and one at 4 with length 2.
        element.marks.push_back({start, end - start});
    }

    const QString& m_text;
    const std::vector<Line>& m_lines;
    Screenplay& m_screenplay;
    // Index of the first boneyard that does not end before the line last asked about.
    size_t m_boneyard = 0;
    // Set by a cue with text below it and cleared by a blank line shorter than two characters.
    bool m_inDialogue = false;
};

} // namespace

Screenplay Screenplay::parse(const QString& text)
{
    Screenplay screenplay;
    // The boneyards must be in place before any line is classified, as the classifier reads them
    // from the screenplay it fills.
    screenplay.boneyards = findBoneyards(text);
    const std::vector<Line> lines = cutLines(text);
    screenplay.elements.reserve(lines.size());
    LineClassifier classifier(text, lines, screenplay);
    classifier.appendLines(classifier.appendTitlePage());
    screenplay.outlineElements = outlineElementsIn(screenplay.elements.begin(), screenplay.elements.end());
    screenplay.noteOpeners = noteOpenersIn(text);
    return screenplay;
}

namespace {

// Lines after the last changed one whose kind a change can decide: a character cue looks three
// lines ahead.
constexpr size_t lookahead = 3;

// Whether the change writes or takes away a boneyard's opening or closing mark, counting the
// characters on either side of it, which a change can join into one.
bool changesBoneyardMarks(const QString& newText, const TextChange& change, const QString& replaced)
{
    const auto hasMark
        = [](QStringView text) { return text.contains(QLatin1String("/*")) || text.contains(QLatin1String("*/")); };
    const qsizetype from = std::max<qsizetype>(change.range.location - 1, 0);
    const qsizetype to = std::min(change.range.max() + 1, newText.size());
    const QStringView before = QStringView(newText).mid(from, change.range.location - from);
    const QStringView after = QStringView(newText).mid(change.range.max(), to - change.range.max());
    return hasMark(QStringView(newText).mid(from, to - from))
        || hasMark(before.toString() + replaced + after.toString());
}

// Every position an element holds counts from the start of the text, so its range, marks and scene
// number must move together. It serves both elements behind a change and those read from a cut-out
// region.
void shift(Screenplay::Element& element, qsizetype delta)
{
    element.range.location += delta;
    for (TextRange& mark : element.marks)
        mark.location += delta;
    if (element.sceneNumber)
        element.sceneNumber->location += delta;
}

} // namespace

// Finds the first line whose end is not before the position, so a position right at a line's end
// belongs to that line: in "ab\ncd" 2 gives index 0 and 3 gives index 1. A position past the end
// gives the last index. There must be an element, or the subtraction would wrap around.
size_t Screenplay::indexHolding(qsizetype position) const
{
    const auto holding = std::lower_bound(
        elements.begin(), elements.end(), position, [](const Element& e, qsizetype p) { return e.range.max() < p; });
    return std::min(size_t(holding - elements.begin()), elements.size() - 1);
}

// This object describes the text before the change, and the result must equal what parse gives for
// newText. Positions before the change agree in both texts; those behind it differ by delta, so
// each comparison must keep to one of the two texts.
Screenplay Screenplay::updated(const QString& newText, const TextChange& change, const QString& replaced) const
{
    if (elements.empty())
        return parse(newText);
    const qsizetype start = change.range.location;
    const size_t first = indexHolding(start);
    // The elements still lie where the old text had them, so the last changed line is looked up by
    // the change's end in that text.
    const size_t last = indexHolding(change.oldEnd());

    // An empty line resets the dialogue state, so the region starts after one that lies far
    // enough before the change, and ends at one after it; a title page is only read from the top.
    size_t before = first > lookahead ? first - lookahead : 0;
    // Starting three lines back keeps the lines left alone out of reach. With the first changed
    // line at index 10, the empty line is at 7 or before, and a cue at 6 looks no further than 9.
    while (before > 0 && !elements[before].isEmptyLine())
        --before;
    // With no empty line found below the top, or a title page not yet ended at that line, the
    // region could touch the title page, which appendLines does not read. The added 1 lets the
    // empty line itself count as the gap.
    if (before == 0 || (elements.front().kind == Kind::titleKey && !titleGap(elements[before].range.location + 1)))
        return parse(newText);
    size_t after = last + 1;
    while (after < elements.size() && !elements[after].isEmptyLine())
        ++after;

    const qsizetype delta = change.changeInLength();
    // The empty line at before is at least three lines above the change, so the next element
    // exists and its position is the same in both texts.
    const qsizetype regionStart = elements[before + 1].range.location;
    const qsizetype regionEnd
        = after < elements.size() ? elements[after].range.location + delta : std::numeric_limits<qsizetype>::max();
    // Up to three more lines are read past the region, so that a cue near its end sees the lines
    // that really follow. Their own elements are thrown away below.
    const size_t contextLine = std::min(after + lookahead, elements.size() - 1);
    const qsizetype contextEnd
        = after < elements.size() ? std::min(elements[contextLine].range.max() + delta, newText.size()) : newText.size();
    // A boneyard decides the kind of every line it covers, however far: a change that makes or
    // ends one, or reaches its marks, is read whole. The others only move, or grow when the change
    // falls between their marks, and one that stands whole in the region is read with it.
    if (changesBoneyardMarks(newText, change, replaced))
        return parse(newText);
    Screenplay screenplay;
    // Holds positions counted from the region's start, while screenplay holds positions in the
    // whole new text.
    Screenplay reread;
    // The old text's length, worked out from the new one. A range does not tell whether its
    // boneyard was closed, so text added at the very end behind any that reaches it leads to a
    // full parse.
    const qsizetype oldSize = newText.size() - delta;
    for (const TextRange old : boneyards) {
        const std::optional<TextRange> moved = carried(old, change);
        // One left unclosed runs to the end of the text, wherever that now is.
        if (!moved || (old.max() == oldSize && start == oldSize))
            return parse(newText);
        const TextRange boneyard = *moved;
        screenplay.boneyards.push_back(boneyard);
        if (boneyard.max() <= regionStart || boneyard.location >= contextEnd)
            continue;
        // A boneyard lying across an edge of what is reread would lose one of its marks there.
        if (boneyard.location < regionStart || boneyard.max() > contextEnd)
            return parse(newText);
        reread.boneyards.push_back({boneyard.location - regionStart, boneyard.length});
    }
    const QString region = newText.mid(regionStart, contextEnd - regionStart);
    const std::vector<Line> lines = cutLines(region);
    LineClassifier(region, lines, reread).appendLines(0);

    screenplay.elements.reserve(elements.size() + 8);
    // Elements up to and including the empty line at before are kept unmoved.
    screenplay.elements.assign(elements.begin(), elements.begin() + qsizetype(before) + 1);
    // The count loses the outline elements among the lines about to be replaced and regains those
    // found on rereading, which spares a pass over the whole screenplay.
    screenplay.outlineElements = outlineElements
        - outlineElementsIn(elements.begin() + qsizetype(before) + 1, elements.begin() + qsizetype(after));
    for (Element& element : reread.elements) {
        // Moved first, as regionEnd is a position in the whole new text. The first element at or
        // past it belongs to the extra lines, whose old elements are reused instead.
        shift(element, regionStart);
        if (element.range.location >= regionEnd)
            break;
        screenplay.outlineElements += isOutlineElement(element);
        screenplay.elements.push_back(std::move(element));
    }
    screenplay.noteOpeners = noteOpeners + noteOpenersChange(newText, change, replaced);
    for (size_t i = after; i < elements.size(); ++i) {
        screenplay.elements.push_back(elements[i]);
        shift(screenplay.elements.back(), delta);
    }
    return screenplay;
}

// Where the boneyard lies after the change, or nothing when its marks are touched. Take one from
// 10 to 18: three characters inserted at 5 move it to 13, inserted at 14 they make it 11 long, and
// inserted at 11, inside the opening mark, they give nothing.
std::optional<TextRange> Screenplay::carried(TextRange boneyard, const TextChange& change)
{
    constexpr qsizetype markLength = 2;
    if (boneyard.location >= change.oldEnd())
        return TextRange{boneyard.location + change.changeInLength(), boneyard.length};
    if (boneyard.max() <= change.range.location)
        return boneyard;
    if (boneyard.location + markLength <= change.range.location && change.oldEnd() <= boneyard.max() - markLength)
        return TextRange{boneyard.location, boneyard.length + change.changeInLength()};
    return std::nullopt;
}

// The start of the first blank line after a title page, provided it lies below length; nothing
// when the screenplay does not open with a title key.
std::optional<qsizetype> Screenplay::titleGap(qsizetype length) const
{
    if (elements.empty() || elements.front().kind != Element::Kind::titleKey)
        return std::nullopt;
    for (const Element& element : elements) {
        if (element.kind == Element::Kind::blank) {
            if (element.range.location < length)
                return element.range.location;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A binary search that relies on the elements being in text order. A position at a line's end
// still belongs to it, and one that no line holds gives null, unlike indexHolding, which settles
// for a neighbour. The pointer leads into elements and lasts only while that vector is unchanged.
const Screenplay::Element* Screenplay::element(qsizetype location) const
{
    qsizetype low = 0;
    qsizetype high = qsizetype(elements.size()) - 1;
    while (low <= high) {
        const qsizetype middle = low + (high - low) / 2;
        const Element& candidate = elements[size_t(middle)];
        if (location < candidate.range.location)
            high = middle - 1;
        else if (location <= candidate.range.max())
            return &candidate;
        else
            low = middle + 1;
    }
    return nullptr;
}

std::vector<Screenplay::Emphasis> Screenplay::emphases(
    const QString& text, TextRange range, std::span<const TextRange> hidden)
{
    return ScreenplayPatterns::emphases(text, range, hidden);
}

std::vector<TextRange> Screenplay::notes(const QString& text, TextRange range)
{
    return ScreenplayPatterns::notes(text, range);
}

// Each link has the range of the whole match and that of its label: "[a](b)" gives all six
// characters and the "a".
std::vector<Screenplay::Link> Screenplay::links(const QString& text, TextRange range)
{
    std::vector<Link> found;
    link().enumerateMatches(text, range, [&](const RegexMatch& match, bool&) {
        found.push_back({match.range(), match.range(1)});
    });
    return found;
}

// Entries must be lower case and made of letters and spaces, as keyName lowers what it looks up
// and titleKey accepts no other characters before the colon.
const QSet<QString>& Screenplay::titleKeys()
{
    static const QSet<QString> keys{
        QStringLiteral("title"),
        QStringLiteral("credit"),
        QStringLiteral("author"),
        QStringLiteral("authors"),
        QStringLiteral("source"),
        QStringLiteral("draft date"),
        QStringLiteral("date"),
        QStringLiteral("contact"),
        QStringLiteral("copyright"),
        QStringLiteral("notes"),
        QStringLiteral("revision"),
        QStringLiteral("format"),
    };
    return keys;
}

// The dot or space after the prefix is required, so "INT. HOUSE" and "ext house" match while
// "INTO" and "EXTERIOR" do not.
const Regex& Screenplay::sceneHeading()
{
    static const Regex re(QStringLiteral("^(INT\\./EXT|INT/EXT|INT|EXT|EST|I/E)[\\. ]"), Regex::CaseInsensitive);
    return re;
}

// The label holds no brackets or line break and the address no parentheses or white space, so
// "[a](b c)" is no link.
const Regex& Screenplay::link()
{
    static const Regex re(QStringLiteral("\\[([^\\[\\]\\n]+)\\]\\([^()\\s]+\\)"));
    return re;
}

// A key opens with a letter at the very start of the line and has just letters and spaces up to
// its colon, which the range includes: "Draft date: May" gives length 11, while "Act 2:" gives
// nothing. Surrogates are refused because each unit is tested alone.
std::optional<TextRange> Screenplay::titleKey(const QString& text, TextRange line)
{
    if (line.isEmpty() || text[line.location].isSurrogate() || !text[line.location].isLetter())
        return std::nullopt;
    for (qsizetype i = line.location; i < line.max(); ++i) {
        const QChar c = text[i];
        if (c == u':')
            return TextRange{line.location, i + 1 - line.location};
        if (c.isSurrogate() || !(c.isLetter() || c == u' '))
            return std::nullopt;
    }
    return std::nullopt;
}

// What follows the first "(" is ignored, so "BOB (on phone)" is upper case. The part before it
// needs at least one letter: "123" and "(BOB)" are not upper case.
bool Screenplay::isUppercase(QStringView text)
{
    const qsizetype parenthesis = text.indexOf(u'(');
    const QStringView name = parenthesis < 0 ? text : text.left(parenthesis);
    bool hasLetter = false;
    for (qsizetype i = 0; i < name.size() && !hasLetter; ++i) {
        // A surrogate pair is read as one character, so a letter outside the basic plane counts as
        // one; the index then skips the second half.
        const bool pair = name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        hasLetter = QChar::isLetter(pair ? QChar::surrogateToUcs4(name[i], name[i + 1]) : name[i].unicode());
        i += pair ? 1 : 0;
    }
    // Full case mapping, so that a letter such as "ß", whose capital is two letters, is lower case.
    return hasLetter && name.toString().toUpper() == name;
}

} // namespace bw
