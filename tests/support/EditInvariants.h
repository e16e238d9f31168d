/*
 * Runs the editing commands and key handlers on one text and selection and reports each proposed
 * change that breaks a general rule. checkEveryCommand() collects the proposals and passes them to
 * editFault(), which applies each to a copy of the text and returns the first rule broken. The
 * rules concern ranges, surrogate pairs and, for inline toggles, the characters that must survive.
 * Each command starts from the same original text, so no result feeds into the next.
 */
#pragma once

// What every command and key handler promises for any text and selection, shared by the editor
// tests and the markdown_commands fuzz target.

#include "commands/BlockStyleCommands.h"
#include "commands/HighlightCommands.h"
#include "commands/InlineStyleCommands.h"
#include "commands/InsertionCommands.h"
#include "commands/LinkCommands.h"
#include "commands/screenplay/ScreenplayElementCommands.h"
#include "commands/screenplay/ScreenplayExtraCommands.h"
#include "editor/input/ListInput.h"
#include "editor/input/ParagraphInput.h"
#include "editor/input/ScreenplayInput.h"
#include "editor/input/TableInput.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace bw::test {

// Counts the surrogates that have no partner. A high one followed by a low one is skipped as a
// pair, so high, low, high counts 1.
inline qsizetype loneSurrogates(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            ++count;
    }
    return count;
}

// Counts whole code points rather than UTF-16 units, so that a colour circle outside the basic
// plane is one entry that isDelimiter() can recognise.
inline QHash<char32_t, qsizetype> codePointCounts(const QString& text)
{
    QHash<char32_t, qsizetype> counts;
    for (const char32_t c : text.toUcs4())
        ++counts[c];
    return counts;
}

// Delimiters an inline toggle may take away: markers, and the colour circles with their
// variation selector.
inline bool isDelimiter(char32_t c)
{
    return c == U'*' || c == U'_' || c == U'~' || c == U'=' || c == 0xFE0F || c == 0x1F534 || c == 0x1F7E0
        || c == 0x1F7E1 || c == 0x1F7E2 || c == 0x1F535 || c == 0x1F7E3;
}

// The first broken promise of the change, or null.
inline const char* editFault(const QString& text, const std::optional<ProposedChange>& change, bool inlineToggle)
{
    // A command may decline by proposing nothing, which breaks no rule.
    if (!change)
        return nullptr;
    // Has to come before the change is applied, since applying relies on ranges that lie inside
    // the text.
    if (!change->fits(text.size()))
        return "an edit's range lies outside the text";
    const QString after = change->applied(text);
    // The selection belongs to the text after the edit, so it is measured against the new length:
    // after deleting 3 of 10 characters it may end at 7 at most.
    if (change->selection.location < 0 || change->selection.length < 0 || change->selection.max() > after.size())
        return "the selection lies outside the changed text";
    // The text may hold lone surrogates from the start, so only an increase is a fault. Deleting
    // one half of an emoji raises the count from 0 to 1.
    if (loneSurrogates(after) > loneSurrogates(text))
        return "the edit split a surrogate pair";
    if (inlineToggle) {
        const QHash<char32_t, qsizetype> before = codePointCounts(text);
        const QHash<char32_t, qsizetype> kept = codePointCounts(after);
        // Only losses count; added characters and changed order pass. Taking the bold from **a**
        // lowers the asterisks from 4 to 0, which is allowed, while losing the a would be
        // reported.
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (kept.value(it.key()) < it.value() && !isDelimiter(it.key()))
                return "an inline toggle removed a character that is no delimiter";
        }
    }
    return nullptr;
}

using FaultReport = std::function<void(const char* command, const char* fault)>;

// Runs every command and key handler on the text and selection.
inline void checkEveryCommand(const QString& text, TextRange selection, const FaultReport& report)
{
    using namespace MarkdownCommands;
    // The returned fault is a string literal, so a report may keep the pointer. Several faults can
    // be reported for one text, as the run goes on after each.
    const auto check = [&](const char* command, const std::optional<ProposedChange>& change, bool inlineToggle) {
        if (const char* fault = editFault(text, change, inlineToggle))
            report(command, fault);
    };
    // Only these toggles are held to the rule about removed characters; the other commands may
    // rewrite more of the text.
    for (const InlineStyle style : allInlineStyles)
        check("toggleInline", toggleInline(style, text, selection), true);
    for (const BlockStyle style : allBlockStyles)
        check("applyBlock", applyBlock(style, text, selection), false);
    for (const MarkdownExtensions::HighlightColour colour : MarkdownExtensions::allHighlightColours)
        check("highlight", highlight(colour, text, selection), false);
    check("footnote", footnote(text, selection), false);
    check("code", code(text, selection), false);
    // The address holds a space, angle brackets and a backslash, which a Markdown link destination
    // can't take as they are in every position.
    check("setLink", setLink(QStringLiteral("a b<c>\\"), std::nullopt, text, selection), false);
    // This one returns a bare replacement, so it is wrapped as a change with the caret at the
    // start of the replaced range to go through the same checks.
    const TextReplacement picture = pictureInsertion(QStringLiteral("p.png"), text, selection);
    check("pictureInsertion",
        ProposedChange::replacing(picture.range, picture.replacement, picture.range.location), false);
    check("list newline", ListInputHandler::newline(text, selection), false);
    check("indent", ListInputHandler::indent(text, selection), false);
    check("outdent", ListInputHandler::outdent(text, selection), false);
    check("space", ListInputHandler::space(text, selection), false);
    check("paragraph newline", ParagraphInputHandler::newline(text, selection, {}), false);
    check("table newline", TableInputHandler::newline(text, selection), false);
    check("tab", TableInputHandler::tab(text, selection), false);
    check("backtab", TableInputHandler::backtab(text, selection), false);
    check("screenplay newline", ScreenplayInputHandler::newline(text, selection), false);
    for (const ScreenplayElementStyle style : allScreenplayElementStyles)
        check("screenplay element", ScreenplayElementCommands::apply(style, text, selection), false);
    check("screenplay underline", ScreenplayElementCommands::toggleUnderline(text, selection), false);
    for (const ScreenplayExtra extra : allScreenplayExtras)
        check("screenplay extra", ScreenplayExtraCommands::toggle(extra, text, selection), false);
    // The date is fixed so that the same input gives the same result on any day.
    check("title page", ScreenplayExtraCommands::titlePage(text, QStringLiteral("A"), QDate(2025, 3, 7)), false);
}

} // namespace bw::test
