/*
 * Finds what could complete a screenplay line at the caret. offer() lets through only a non-empty
 * line after a blank one, with the caret at its end, and treats it as a scene heading or else as a
 * character cue. Headings get places from the script, or times of day after “ - ”; cues get names
 * and transitions, or extensions after an open parenthesis. filtered() narrows these to the ones
 * that begin with what is typed. The script is parsed only if names or places are needed.
 */
#include "editor/completion/ScreenplayCompletion.h"

#include "commands/CommandText.h"
#include "commands/screenplay/ScreenplayLine.h"
#include "text/LineRule.h"
#include "text/Regex.h"

#include <QSet>

namespace bw::ScreenplayCompletion {

namespace {

using Kind = Screenplay::Element::Kind;

// Group 1 is what follows the prefix: “HOUSE - DAY” in “int./ext. HOUSE - DAY”. At least one space
// must come between, so “INTO” is no heading.
const Regex& heading()
{
    static const Regex pattern(
        QStringLiteral("^[.]?(?:INT\\./EXT|INT/EXT|INT|EXT|EST|I/E)\\.?[ ]+(.*)$"), Regex::CaseInsensitive);
    return pattern;
}

bool hasLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Text without any letter passes too, hence the separate hasLetter() test in cueOffer().
bool isUpperCase(QStringView text)
{
    return text.toString() == text.toString().toUpper();
}

// Blank but for white space and line breaks.
bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Whether the line starting at lineStart follows a blank line or starts the text.
bool followsBlankLine(const QString& text, qsizetype lineStart)
{
    if (lineStart == 0)
        return true;
    // Position lineStart - 1 is on the break that ends the previous line; isBlank() counts line
    // breaks as white space.
    const LineRule::Bounds before = LineRule::lineBounds(text, {lineStart - 1, 0});
    return isBlank(QStringView(text).mid(before.start, before.end - before.start));
}

std::optional<Offer> filtered(const QString& text, qsizetype wordStart, qsizetype caret, const QStringList& candidates)
{
    const QString typed = text.mid(wordStart, caret - wordStart).toUpper();
    QStringList kept;
    for (const QString& candidate : candidates) {
        // Case is ignored, and a word already typed in full is dropped, as nothing is left to
        // complete. Among the times, “d” keeps DAY, DAWN and DUSK; “day” keeps none.
        const QString upper = candidate.toUpper();
        if (upper.startsWith(typed) && upper != typed)
            kept << candidate;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return Offer{{wordStart, caret - wordStart}, kept};
}

// The parsed script, parsed here only when the caller has none.
class ParsedOnDemand {
public:
    ParsedOnDemand(const QString& text, const Screenplay* given)
        : m_text(text)
        , m_given(given)
    {
    }
    const Screenplay& get()
    {
        if (m_given)
            return *m_given;
        if (!m_parsed)
            m_parsed = Screenplay::parse(m_text);
        return *m_parsed;
    }

private:
    // A reference, so the object must not outlive the text; it lives only within one offer() call.
    const QString& m_text;
    const Screenplay* m_given;
    std::optional<Screenplay> m_parsed;
};

std::optional<Offer> headingOffer(
    const QString& text, const RegexMatch& match, qsizetype lineStart, qsizetype caret, ParsedOnDemand& screenplay)
{
    const TextRange place = match.range(1);
    // The last dash counts, since a place may hold one itself. In “INT. CAR - D” the place starts
    // at 5 and the dash is 3 further on, so the word starts at 5 + 3 + 3 = 11.
    const qsizetype dash = QStringView(text).mid(place.location, place.length).lastIndexOf(u" - ");
    if (dash >= 0)
        return filtered(text, place.location + dash + 3, caret, times());
    // “INT. ” alone offers no places; after the dash, by contrast, all times are offered before a
    // letter is typed.
    if (place.isEmpty())
        return std::nullopt;
    return filtered(text, place.location, caret, places(screenplay.get(), text, lineStart));
}

// Without "@" only capitals make a cue: a name forced in mixed case ("McCLANE") is offered in
// capitals there, so that the line chosen is a cue.
QStringList inCapitals(QStringList names)
{
    for (QString& name : names) {
        if (!Screenplay::isUppercase(name))
            name = name.toUpper();
    }
    return names;
}

std::optional<Offer> cueOffer(const QString& text, qsizetype lineStart, qsizetype caret, ParsedOnDemand& screenplay)
{
    const bool forced = text.at(lineStart) == u'@';
    const qsizetype nameStart = lineStart + (forced ? 1 : 0);
    const QStringView name = QStringView(text).mid(nameStart, caret - nameStart);
    if (name.size() < 2 || !hasLetter(name))
        return std::nullopt;
    const qsizetype open = name.lastIndexOf(u'(');
    // In “MARIA (V” the parenthesis is still open, so the word to complete is “(V”. Without one,
    // or once it is closed, the whole line is matched as a name.
    if (open < 0 || name.indexOf(u')', open) >= 0) {
        if (!isUpperCase(name))
            return std::nullopt;
        QStringList candidates = names(screenplay.get(), text, lineStart);
        if (!forced)
            candidates = inCapitals(candidates);
        // A line in capitals may become a cue or a transition, so both are offered, names first.
        return filtered(text, nameStart, caret, candidates + transitions());
    }
    // Only the name must be in capitals: “MARIA (v” still finds “(V.O.)”.
    if (!forced && !isUpperCase(name.left(open)))
        return std::nullopt;
    return filtered(text, nameStart + open, caret, extensions());
}

} // namespace

const QStringList& times()
{
    static const QStringList list{QStringLiteral("DAY"), QStringLiteral("NIGHT"), QStringLiteral("MORNING"),
        QStringLiteral("EVENING"), QStringLiteral("AFTERNOON"), QStringLiteral("DAWN"), QStringLiteral("DUSK"),
        QStringLiteral("LATER"), QStringLiteral("MOMENTS LATER"), QStringLiteral("CONTINUOUS")};
    return list;
}

const QStringList& transitions()
{
    static const QStringList list{QStringLiteral("CUT TO:"), QStringLiteral("DISSOLVE TO:"),
        QStringLiteral("SMASH CUT TO:"), QStringLiteral("MATCH CUT TO:"), QStringLiteral("FADE IN:"),
        QStringLiteral("FADE OUT."), QStringLiteral("FADE TO BLACK.")};
    return list;
}

const QStringList& extensions()
{
    static const QStringList list{
        QStringLiteral("(V.O.)"), QStringLiteral("(O.S.)"), QStringLiteral("(O.C.)"), QStringLiteral("(CONT'D)")};
    return list;
}

std::optional<Offer> offer(const QString& text, qsizetype caret, const Screenplay* given)
{
    if (caret < 0 || caret > text.size())
        return std::nullopt;
    const LineRule::Bounds line = LineRule::lineBounds(text, {caret, 0});
    if (caret != line.contentsEnd || line.start >= caret)
        return std::nullopt;
    if (!followsBlankLine(text, line.start))
        return std::nullopt;
    const QChar first = text.at(line.start);
    if (first == u' ' || first == u'\t')
        return std::nullopt;
    ParsedOnDemand screenplay(text, given);
    // Tested before the cue, as a heading in capitals would pass for a name.
    if (const auto match = heading().firstMatch(text, {line.start, caret - line.start}))
        return headingOffer(text, *match, line.start, caret, screenplay);
    return cueOffer(text, line.start, caret, screenplay);
}

QStringList places(const Screenplay& screenplay, const QString& text, qsizetype except)
{
    QStringList found;
    QSet<QString> seen;
    // Backwards, so the places used latest in the script come first. The heading at except is
    // skipped, or a half-typed place would be offered to itself.
    for (auto it = screenplay.elements.rbegin(); it != screenplay.elements.rend(); ++it) {
        if (it->kind != Kind::sceneHeading || it->range.location == except)
            continue;
        // A scene number names the scene, not its place: "INT. CAR #5#" is set in the car.
        TextRange words = it->range;
        if (it->sceneNumber)
            words.length = it->sceneNumber->location - words.location;
        const auto match = heading().firstMatch(text, words);
        // A heading without one of the known prefixes gives no place.
        if (!match)
            continue;
        QString place = match->captured(text, 1);
        const qsizetype dash = place.lastIndexOf(QStringLiteral(" - "));
        if (dash >= 0)
            place.truncate(dash);
        place = CommandText::trimmedSpacesAndTabs(place).toString().toUpper();
        if (!place.isEmpty() && !seen.contains(place)) {
            seen.insert(place);
            found << place;
        }
    }
    return found;
}

QStringList names(const Screenplay& screenplay, const QString& text, qsizetype except)
{
    QStringList found;
    QSet<QString> seen;
    for (auto it = screenplay.elements.rbegin(); it != screenplay.elements.rend(); ++it) {
        if (it->kind != Kind::character || it->range.location == except)
            continue;
        QString cue = ScreenplayLine::visibleWords(text, it->range, &*it);
        // “MARIA (V.O.)” and “MARIA” are the same name.
        const qsizetype open = cue.indexOf(u'(');
        if (open >= 0)
            cue.truncate(open);
        const QString name = CommandText::trimmedSpacesAndTabs(cue).toString();
        // Spellings that differ only in case count as one, and the latest in the script is kept.
        if (!name.isEmpty() && !seen.contains(name.toUpper())) {
            seen.insert(name.toUpper());
            found << name;
        }
    }
    return found;
}

} // namespace bw::ScreenplayCompletion
