/*
 * Chooses between one line break, a blank line and a mere caret move when Return is pressed in a
 * screenplay. Blank lines are settled first from the text alone; for others the text is parsed and
 * the kind of element at the start of the caret's line decides. Action lines and title page lines
 * need a closer look at the caret and the lines around it, which the helpers take. Nothing is kept
 * between calls, so the parse is made anew each time.
 */
#include "editor/input/ScreenplayInput.h"

#include "commands/CommandText.h"
#include "document/screenplay/Screenplay.h"
#include "text/LineRule.h"

namespace bw::ScreenplayInputHandler {

namespace {

using Kind = Screenplay::Element::Kind;

bool isBlankAround(QStringView contents)
{
    return contents.trimmed().isEmpty();
}

bool followsBlankOrStart(const QString& text, const LineRule::Bounds& line)
{
    const auto before = CommandText::previousLine(text, line.start);
    return !before || isBlankAround(CommandText::lineContents(text, *before));
}

// An action line that is a character cue being typed: the dialogue follows it directly.
bool readsAsCue(const QString& text, const LineRule::Bounds& line, TextRange selection)
{
    // The caller has dealt with an empty selection on a blank line, and the empty selection is
    // tested first below, so front and back have a character to read.
    const QStringView contents = CommandText::lineContents(text, line);
    const QStringView trimmed = CommandText::trimmedSpacesAndTabs(contents);
    return selection.isEmpty() && selection.location == line.contentsEnd && followsBlankOrStart(text, line)
        && Screenplay::isUppercase(trimmed) && !CommandText::isSpaceOrTab(contents.front())
        && !trimmed.startsWith(u'!') && !QStringView(u".:!?").contains(trimmed.back());
}

ProposedChange titlePageNewline(const QString& text, const LineRule::Bounds& line, TextRange selection)
{
    const ProposedChange lineBreak = ProposedChange::replacing(selection, QStringLiteral("\n"), selection.location + 1);
    if (!selection.isEmpty() || selection.location < line.contentsEnd)
        return lineBreak;
    // On the last line the edit tops up to two breaks, counting one already there. "Title: A" gets
    // two and "Title: A\n" gets one; both end with the caret at 10.
    if (line.end == line.contentsEnd || line.end == text.size()) {
        const qsizetype breaks = line.end == line.contentsEnd ? 0 : 1;
        return ProposedChange::replacing({text.size(), 0}, QString(2 - breaks, u'\n'), text.size() + 2 - breaks);
    }
    // An empty line already below is stepped over rather than doubled: in "Title: A\n\nFADE" the
    // caret goes from 8 to 10 and the text stays as it is.
    const LineRule::Bounds next = LineRule::lineBounds(text, {line.end, 0});
    if (next.contentsEnd == next.start && next.end > next.start)
        return ProposedChange::selecting({next.end, 0});
    return lineBreak;
}

} // namespace

std::optional<ProposedChange> newline(const QString& text, TextRange selection)
{
    if (selection.location < 0 || selection.max() > text.size())
        return std::nullopt;
    selection = CommandText::snapped(text, selection);
    const qsizetype c = selection.location;
    const LineRule::Bounds line = LineRule::lineBounds(text, {c, 0});
    const QStringView contents = CommandText::lineContents(text, line);
    const ProposedChange lineBreak = ProposedChange::replacing(selection, QStringLiteral("\n"), c + 1);
    const ProposedChange blankLine = ProposedChange::replacing(selection, QStringLiteral("\n\n"), c + 2);
    if (selection.isEmpty() && CommandText::isBlank(contents)) {
        // A blank line right under text gets one more break; under another blank line, or at the
        // start, Return changes nothing.
        if (line.start > 0 && !followsBlankOrStart(text, line))
            return lineBreak;
        return ProposedChange::selecting({c, 0});
    }
    const Screenplay screenplay = Screenplay::parse(text);
    const Screenplay::Element* element = screenplay.element(line.start);
    if (!element)
        return blankLine;
    switch (element->kind) {
    case Kind::character:
    case Kind::parenthetical:
        return lineBreak;
    case Kind::action:
        // A line in capitals may parse as action until dialogue stands below it, so a blank line
        // here would keep it from ever becoming a cue.
        return readsAsCue(text, line, selection) ? lineBreak : blankLine;
    case Kind::titleKey:
    case Kind::titleValue:
        return titlePageNewline(text, line, selection);
    default:
        return blankLine;
    }
}

} // namespace bw::ScreenplayInputHandler
