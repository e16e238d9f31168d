/*
 * Turns a selection in a screenplay's text into the edit that puts the markup of one extra on or
 * takes it off, and builds the edit that adds a title page. toggle() snaps the selection, finds
 * the line at its start and hands both on to one helper per kind of markup. The helpers change
 * nothing themselves: each returns a ProposedChange with the range to replace, the new text and
 * the selection to leave. toggle() and titlePage() work from the text alone, while active() also
 * takes a Screenplay, which must have been parsed from the same text for the offsets to agree.
 */
#include "commands/screenplay/ScreenplayExtraCommands.h"

#include "commands/CommandText.h"
#include "commands/LongDate.h"
#include "commands/screenplay/ScreenplayLine.h"

#include <QStringList>

namespace bw::ScreenplayExtraCommands {

namespace {

using Kind = Screenplay::Element::Kind;

// The first note of the line range that holds the whole selection.
std::optional<TextRange> note(TextRange selection, const QString& text, TextRange line)
{
    for (const TextRange& found : Screenplay::notes(text, line))
        if (found.contains(selection))
            return found;
    return std::nullopt;
}

ProposedChange toggleNote(const QString& text, TextRange selection, TextRange line)
{
    // The brackets take two units at each end, so anything under four would give a negative inner
    // length. For "[[hello]]" at {10, 9} the inside is {12, 5}, and the selection left is {10, 5}.
    if (const auto found = note(selection, text, line); found && found->length >= 4) {
        const QString inside = text.mid(found->location + 2, found->length - 4);
        return ProposedChange::replacing(*found, inside, TextRange{found->location, inside.size()});
    }
    // A selection that runs past its line is not wrapped: an empty "[[]]" goes in at its start,
    // with the caret between the brackets.
    const TextRange wrapped = line.contains(selection) ? selection : TextRange{selection.location, 0};
    const QString replacement
        = QStringLiteral("[[") + text.mid(wrapped.location, wrapped.length) + QStringLiteral("]]");
    return ProposedChange::replacing(wrapped, replacement, TextRange{wrapped.location + 2, wrapped.length});
}

bool isSectionOrSynopsis(const Screenplay::Element* element)
{
    return element && (element->kind == Kind::section || element->kind == Kind::synopsis);
}

ProposedChange toggleLinePrefix(ScreenplayExtra extra, const QString& text, TextRange line)
{
    const Kind kind = extra == ScreenplayExtra::section ? Kind::section : Kind::synopsis;
    const Screenplay screenplay = Screenplay::parse(text);
    const Screenplay::Element* element = screenplay.element(line.location);
    // The words come without their present markup, so turning a section into a synopsis swaps the
    // prefix instead of stacking a second one.
    const QString words = ScreenplayLine::visibleWords(text, line, element);
    if (element && element->kind == kind)
        return ProposedChange::replacing(line, words, line.location + words.size());
    QString replacement = (extra == ScreenplayExtra::section ? QStringLiteral("# ") : QStringLiteral("= ")) + words;
    // Whether the prefix is read as markup depends on the lines around it, so the edit is tried on
    // a copy and parsed before it is proposed.
    QString candidate = text;
    candidate.replace(line.location, line.length, replacement);
    const Screenplay changed = Screenplay::parse(candidate);
    // Glued to the block above, the line would not read as markup: it starts a block of its own.
    if (!isSectionOrSynopsis(changed.element(line.location)))
        replacement.prepend(u'\n');
    // The size is taken after the possible line feed was added, so the caret lands at the end of
    // the words either way.
    return ProposedChange::replacing(line, replacement, line.location + replacement.size());
}

std::optional<TextRange> boneyardHolding(const Screenplay& screenplay, TextRange selection)
{
    for (const TextRange& boneyard : screenplay.boneyards)
        if (boneyard.contains(selection))
            return boneyard;
    return std::nullopt;
}

ProposedChange toggleHidden(const QString& text, TextRange selection, TextRange line)
{
    if (const auto boneyard = boneyardHolding(Screenplay::parse(text), selection)) {
        const qsizetype h = boneyard->length;
        const bool closed = h >= 4 && text.mid(boneyard->max() - 2, 2) == QStringLiteral("*/");
        const qsizetype insideLength = closed ? h - 4 : std::max<qsizetype>(h - 2, 0);
        const QString inside = text.mid(boneyard->location + 2, insideLength);
        return ProposedChange::replacing(*boneyard, inside, TextRange{boneyard->location, inside.size()});
    }
    const TextRange hidden = selection.isEmpty() ? line : selection;
    const QString replacement = QStringLiteral("/*") + text.mid(hidden.location, hidden.length) + QStringLiteral("*/");
    return ProposedChange::replacing(hidden, replacement, TextRange{hidden.location + 2, hidden.length});
}

// Only line feeds count: a carriage return ends the blank-line material either side.
ProposedChange pageBreak(const QString& text, qsizetype end)
{
    // Line feeds already there count towards the two wanted on each side. In "Hello\nWorld" with
    // end 5, before is 0 and after is 1, so "\n\n===\n" goes in and the text becomes
    // "Hello\n\n===\n\nWorld".
    qsizetype before = 0;
    while (end - before > 0 && text.at(end - before - 1) == u'\n')
        ++before;
    qsizetype after = 0;
    while (end + after < text.size() && text.at(end + after) == u'\n')
        ++after;
    // With nothing but line feeds ahead there is no block to part from, so no prefix is added.
    const bool startsText = end - before == 0;
    const QString prefix = startsText ? QString() : QString(std::max<qsizetype>(2 - before, 0), u'\n');
    const QString suffix(std::max<qsizetype>(2 - after, 0), u'\n');
    // The 5 is "===" and the two line feeds after it, whether inserted or already present; in the
    // example above the caret lands at 12, before "World".
    return ProposedChange::replacing({end, 0}, prefix + QStringLiteral("===") + suffix, end + prefix.size() + 5);
}

} // namespace

ProposedChange toggle(ScreenplayExtra extra, const QString& text, TextRange selection)
{
    selection = CommandText::snapped(text, selection);
    // Only the start of the selection picks the line, so a selection over several lines is judged
    // by its first.
    const TextRange line = ScreenplayLine::content(text, selection.location);
    switch (extra) {
    case ScreenplayExtra::note:
        return toggleNote(text, selection, line);
    case ScreenplayExtra::section:
    case ScreenplayExtra::synopsis:
        return toggleLinePrefix(extra, text, line);
    case ScreenplayExtra::hidden:
        return toggleHidden(text, selection, line);
    // The content ends before the line's terminator, which is therefore counted among the line
    // feeds after the break.
    case ScreenplayExtra::pageBreak:
        return pageBreak(text, line.max());
    }
    return ProposedChange::selecting(selection);
}

std::set<ScreenplayExtra> active(const Screenplay& screenplay, const QString& text, TextRange selection)
{
    std::set<ScreenplayExtra> extras;
    if (const Screenplay::Element* element = screenplay.element(selection.location)) {
        if (element->kind == Kind::section)
            extras.insert(ScreenplayExtra::section);
        else if (element->kind == Kind::synopsis)
            extras.insert(ScreenplayExtra::synopsis);
        else if (element->kind == Kind::boneyard)
            extras.insert(ScreenplayExtra::hidden);
        if (note(selection, text, element->range))
            extras.insert(ScreenplayExtra::note);
    }
    // A boneyard can also hold the selection inside an element of another kind; the set absorbs
    // the case where both tests find it.
    if (boneyardHolding(screenplay, selection))
        extras.insert(ScreenplayExtra::hidden);
    return extras;
}

QString titleTemplate(const QString& author, QDate date, const QLocale& locale)
{
    // titleSelection depends on the first line: "Title: " is 7 units and "Untitled" 8. The empty
    // last string makes join() end the draft date's line with a line feed.
    return QStringList{
        QStringLiteral("Title: Untitled"),
        QStringLiteral("Credit: Written by"),
        QStringLiteral("Author: ") + author,
        QStringLiteral("Contact: "),
        QStringLiteral("Draft date: ") + LongDate::format(date, locale),
        QString(),
    }
        .join(u'\n');
}

std::optional<ProposedChange> titlePage(const QString& text, const QString& author, QDate date, const QLocale& locale)
{
    const Screenplay screenplay = Screenplay::parse(text);
    if (!screenplay.elements.empty() && screenplay.elements.front().kind == Kind::titleKey)
        return std::nullopt;
    qsizetype leading = 0;
    while (leading < text.size() && text.at(leading) == u'\n')
        ++leading;
    QString replacement = titleTemplate(author, date, locale);
    // The template already ends in a line feed, so this second one leaves a blank line between the
    // title page and the script.
    if (!text.isEmpty())
        replacement += u'\n';
    return ProposedChange::replacing({0, leading}, replacement, titleSelection);
}

} // namespace bw::ScreenplayExtraCommands
