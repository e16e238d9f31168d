/*
 * Finds footnotes in Markdown text and renumbers them or offers the next free number. FootnoteScan
 * walks a region once and yields references, definitions and inline notes; footnotes then drops
 * those that meet an avoided range. The numbering collects replacements against the unchanged text
 * and applies them together at the end, so the ranges found by the scan stay valid until then.
 * Both callers first make a cheap search for an opener, which spares most of the work for a text
 * without footnotes.
 */
#include "document/Footnotes.h"

#include "text/CharacterSets.h"
#include "text/ForwardScan.h"
#include "text/LeftmostMatches.h"
#include "text/Regex.h"
#include "text/RegexClasses.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

namespace bw::MarkdownExtensions {

namespace {

// Every form of footnote contains one of these two openers, so a false here proves there are none;
// a true proves nothing yet.
bool mayHoldFootnotes(const QString& text)
{
    return text.contains(u"[^") || text.contains(u"^[");
}

struct Replacement {
    TextRange range;
    QString text;
};

// Works from the last range to the first, because a replacement of another length shifts
// everything after it but nothing before it. The ranges must not overlap.
QString applied(QString text, std::vector<Replacement> replacements)
{
    std::sort(replacements.begin(), replacements.end(),
        [](const Replacement& a, const Replacement& b) { return a.range.location > b.range.location; });
    for (const Replacement& replacement : replacements)
        text.replace(replacement.range.location, replacement.range.length, replacement.text);
    return text;
}

// A label read as a whole decimal number, an optional sign first; none outside 64 bits.
std::optional<qint64> numericLabel(QStringView label)
{
    // The sign is set aside only for the digit check, which rejects forms the number parser might
    // tolerate. A lone "-" leaves no digits and gives none, while "+7" gives 7.
    const QStringView digits = label.startsWith(u'+') || label.startsWith(u'-') ? label.mid(1) : label;
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = label.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool endsWithDefinitionLine(const QString& text)
{
    static const Regex definitionLine(QStringLiteral(R"(^\[\^[^\]\s]+\]:)"));
    // Without a line feed lastIndexOf gives -1, so the last line starts at 0 and is the whole
    // text.
    const QString lastLine = text.mid(text.lastIndexOf(u'\n') + 1);
    return definitionLine.hasMatch(lastLine);
}

// Footnotes found in one pass: a label ends at the first "]" or white space after its opener and a
// note at the first "]" or line feed, and those ends are looked for by scans that never move back,
// so a line of openers that never close is read once instead of once per opener.
class FootnoteScan {
public:
    FootnoteScan(const QString& text, TextRange range)
        : m_text(text)
        , m_start(range.location)
        , m_end(range.max())
        , m_labelEnd(
              m_end, [this](qsizetype p) { return m_text[p] == u']' || RegexClasses::isSpace(m_text[p].unicode()); })
        , m_noteEnd(m_end, [this](qsizetype p) { return m_text[p] == u']' || m_text[p] == u'\n'; })
    {
    }
    // The scans' tests point back at this one.
    FootnoteScan(const FootnoteScan&) = delete;
    FootnoteScan& operator=(const FootnoteScan&) = delete;

    std::vector<Footnote> all()
    {
        return leftmostMatches<Footnote>(
            m_start, m_end, [this](qsizetype p) { return footnoteAt(p); },
            [](const Footnote& footnote) { return footnote.full.max(); });
    }

private:
    // The bound is tested before the unit is read, so the lookahead of the other methods may step
    // past the region's end and simply get false.
    bool is(qsizetype position, char16_t c) const { return position < m_end && m_text[position] == c; }
    bool isSpaceOrTab(qsizetype position) const { return is(position, u' ') || is(position, u'\t'); }
    bool opensLabel(qsizetype position) const { return is(position, u'[') && is(position + 1, u'^'); }

    // A region's start counts as a line's start, as it does for a search inside the region.
    bool startsLine(qsizetype position) const
    {
        // The start is tested first, which also keeps the look at the previous unit from reading
        // before the text.
        return position == m_start || CharacterSets::isNewline(m_text[position - 1].unicode());
    }

    // A definition is tried first, then a reference, then an inline note.
    std::optional<Footnote> footnoteAt(qsizetype position)
    {
        // "[^a]: x" would also match as the reference "[^a]", so the definition has to be tried
        // first. It is tried from the line's start, before any bracket is reached, so that the
        // indentation becomes part of its range.
        if (startsLine(position)) {
            if (std::optional<Footnote> definition = definitionAt(position))
                return definition;
        }
        if (opensLabel(position)) {
            const std::optional<TextRange> label = insideBrackets(position + 2, m_labelEnd);
            if (label)
                return Footnote{Footnote::Kind::reference, {position, label->max() + 1 - position}, *label};
        } else if (is(position, u'^') && is(position + 1, u'[')) {
            const std::optional<TextRange> note = insideBrackets(position + 2, m_noteEnd);
            if (note)
                return Footnote{Footnote::Kind::inlineNote, {position, note->max() + 1 - position}, *note};
        }
        return std::nullopt;
    }

    std::optional<Footnote> definitionAt(qsizetype lineStart)
    {
        qsizetype opener = lineStart;
        // At most three units of indentation are skipped. With four, the opener still stands on a
        // space and no definition is found, though the bracket itself can later match as a
        // reference.
        while (opener < lineStart + 3 && isSpaceOrTab(opener))
            ++opener;
        if (!opensLabel(opener))
            return std::nullopt;
        const std::optional<TextRange> label = insideBrackets(opener + 2, m_labelEnd);
        if (!label || !is(label->max() + 1, u':'))
            return std::nullopt;
        // For "[^a]: x" at 0 the label is at 2 with length 1, the "]" at 3 and the colon at 4; the
        // end is 5, then 6 with the space, so the full range is 0 to 6.
        qsizetype end = label->max() + 2;
        if (isSpaceOrTab(end))
            ++end;
        return Footnote{Footnote::Kind::definition, {lineStart, end - lineStart}, *label};
    }

    // What lies between an opener ending at start and a "]", when something does.
    std::optional<TextRange> insideBrackets(qsizetype start, ForwardScan& end) const
    {
        // An empty pair is refused, and so is a scan that stopped at white space, a line feed or
        // the region's end instead of a "]".
        const qsizetype close = end.from(start);
        if (close == start || !is(close, u']'))
            return std::nullopt;
        return TextRange{start, close - start};
    }

    const QString& m_text;
    const qsizetype m_start;
    const qsizetype m_end;
    ForwardScan m_labelEnd;
    ForwardScan m_noteEnd;
};

} // namespace

std::vector<Footnote> footnotes(const QString& text, TextRange range, const std::vector<TextRange>& avoiding)
{
    std::vector<Footnote> found = FootnoteScan(text, range).all();
    // Avoided ranges are applied after the scan, not during it, so a footnote that only partly
    // meets one is dropped whole.
    std::erase_if(found, [&](const Footnote& footnote) {
        return std::any_of(
            avoiding.begin(), avoiding.end(), [&](TextRange code) { return code.intersects(footnote.full); });
    });
    return found;
}

QString numberingFootnoteLabels(const QString& text, const std::vector<TextRange>& avoiding)
{
    if (!mayHoldFootnotes(text))
        return text;
    const std::vector<Footnote> all = footnotes(text, {0, text.size()}, avoiding);

    QHash<QString, int> numbers;
    // Labels and inline notes draw on this one counter, so their numbers never clash. "a[^x]
    // b^[hi] c[^x]" gives x the 1 and the note the 2, and becomes "a[^1] b[^2] c[^1]", a blank
    // line and "[^2]: hi".
    int counter = 0;
    const auto numberOf = [&](const QString& label) {
        const auto known = numbers.constFind(label);
        if (known != numbers.constEnd())
            return *known;
        numbers.insert(label, ++counter);
        return counter;
    };

    std::vector<Replacement> replacements;
    std::vector<std::pair<int, QString>> inlineNotes;
    for (const Footnote& footnote : all) {
        const QString inner = text.mid(footnote.inner.location, footnote.inner.length);
        if (footnote.kind == Footnote::Kind::reference) {
            replacements.push_back({footnote.inner, QString::number(numberOf(inner))});
        } else if (footnote.kind == Footnote::Kind::inlineNote) {
            // An inline note has no label to look up, so two notes with the same text still get a
            // number each.
            const int number = ++counter;
            replacements.push_back(
                {footnote.full, QStringLiteral("[^") + QString::number(number) + QStringLiteral("]")});
            inlineNotes.emplace_back(number, inner);
        }
    }
    // Definitions come in a second pass so that the order of references and notes decides the
    // numbers. A definition at the top of the text would otherwise claim 1; one that nothing
    // refers to is numbered after all the others.
    for (const Footnote& footnote : all) {
        if (footnote.kind == Footnote::Kind::definition)
            replacements.push_back(
                {footnote.inner, QString::number(numberOf(text.mid(footnote.inner.location, footnote.inner.length)))});
    }

    QString result = applied(text, std::move(replacements));
    if (inlineNotes.empty())
        return result;

    // The line breaks at the ends go first so that the gap before the added definitions doesn't
    // depend on how the text ended. A text without inline notes has already been returned with its
    // ends untouched.
    result = CharacterSets::trimmed(result, CharacterSets::isNewline);
    // After a closing definition the new ones continue its block on the next line; after anything
    // else a blank line separates them.
    result += endsWithDefinitionLine(result) ? QStringLiteral("\n") : QStringLiteral("\n\n");
    QStringList lines;
    for (const auto& [number, note] : inlineNotes)
        lines.append(QStringLiteral("[^") + QString::number(number) + QStringLiteral("]: ") + note);
    return result + lines.join(u'\n') + u'\n';
}

qint64 nextFootnoteNumber(const QString& text)
{
    // Starting from 0 means negative labels never count: "[^-5]" alone gives 1.
    qint64 largest = 0;
    if (mayHoldFootnotes(text)) {
        // No range is avoided here, so labels inside code count too and the number offered is
        // above those as well.
        for (const Footnote& footnote : footnotes(text, {0, text.size()}, {})) {
            if (footnote.kind == Footnote::Kind::inlineNote)
                continue;
            const auto value = numericLabel(QStringView(text).mid(footnote.inner.location, footnote.inner.length));
            // A label at the very top has no successor to offer; the others still count.
            if (value && *value < std::numeric_limits<qint64>::max())
                largest = std::max(largest, *value);
        }
    }
    return largest + 1;
}

} // namespace bw::MarkdownExtensions
