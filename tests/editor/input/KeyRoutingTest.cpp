/*
 * Checks which action KeyRouting::route chooses for an edit command, and which handlers it asks on
 * the way. The small functions at the top are ready-made answers that the tests plug into
 * test::FakeHandlers, whose asked list records the handlers in order. The first test runs a table
 * of cases through route; the second swaps the answers to see how a change without text differs
 * from one with text.
 */
#include "editor/input/KeyRouting.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using Action = KeyRouting::Route::Action;

// The caret lands behind the three inserted characters, the newline, dash and space: from 3 it
// goes to 6.
std::optional<ProposedChange> continueList(const QString&, TextRange at)
{
    return ProposedChange::replacing(at, QStringLiteral("\n- "), at.location + 3);
}

// Declines any text that does not begin with a bar, wherever the caret is, so it can stay plugged
// in for all cases and answer just those with a table. When it answers, the caret lands between
// the two spaces of the new cell.
std::optional<ProposedChange> nextCell(const QString& text, TextRange at)
{
    if (!text.startsWith(u'|'))
        return std::nullopt;
    return ProposedChange::replacing(at, QStringLiteral("\n|  |"), at.location + 3);
}

// Replaces nothing with nothing and leaves the caret at the start of the selection. This is still
// an answer, unlike an empty optional, which means that the handler declines.
std::optional<ProposedChange> stayPut(const QString&, TextRange at)
{
    return ProposedChange::replacing({at.location, 0}, QString(), at.location);
}

// Alters no text and puts the caret behind the next newline, or at the end of the text when there
// is none.
std::optional<ProposedChange> moveToNextLine(const QString& text, TextRange at)
{
    const qsizetype next = text.indexOf(u'\n', at.location);
    return ProposedChange::replacing({at.location, 0}, QString(), next < 0 ? text.size() : next + 1);
}

// Cases are filled by position, so a field added in the middle shifts the values of every case
// below.
struct Case {
    const char* name;
    QString text;
    TextRange selection;
    EditCommand command;
    bool shift = false;
    bool screenplay = false;
    bool showsMarkdown = false;
    Action action;
    // The text once the route's change is made (unset: the route changes no text).
    QString after;
    // Handlers asked, in order.
    QStringList asked;
};

TEST(KeyRouting, SendsEachKeyToItsHandler)
{
    constexpr auto newline = EditCommand::insertNewline;
    const QString list = QStringLiteral("- item");
    const QString table = QStringLiteral("| a | b |\n|---|---|\n| c | d |");
    const QString screenplay = QStringLiteral("INT. HOUSE - DAY\n\nShe waits.\n");
    // In the bold case the caret at 6 stands between the word and its closing markers, and the
    // newline goes in at 8, behind them. In the screenplay cases 28 is the end of the action line,
    // just before the last newline.
    const Case cases[] = {
        {"Shift+Return inside a list item inserts a line break", list, {6, 0}, newline, true, false, false,
            Action::lineBreak, QStringLiteral("- item\n"), {"tableNewline"}},
        {"Return in a table goes to the table handler", table, {4, 0}, newline, false, false, false, Action::table,
            {}, {"tableNewline"}},
        {"Shift+Return in a table too", table, {4, 0}, newline, true, false, false, Action::table, {},
            {"tableNewline"}},
        {"Return after a bold word goes behind its hidden markers", QStringLiteral("**bold** text"), {6, 0},
            newline, false, false, false, Action::apply, QStringLiteral("**bold**\n text"),
            {"tableNewline", "listNewline", "paragraphNewline"}},
        {"a selection goes to the handlers as it is", QStringLiteral("**bold** text"), {2, 4}, newline, false, false,
            false, Action::none, {}, {"tableNewline", "listNewline", "paragraphNewline"}},
        {"Return in a screenplay never reaches the list or paragraph handlers", screenplay, {28, 0}, newline, false,
            true, false, Action::none, {}, {"tableNewline", "screenplayNewline"}},
        {"with its markup shown it does", screenplay, {28, 0}, newline, false, true, true, Action::none, {},
            {"tableNewline", "listNewline"}},
        {"plain Return is left to the view", QStringLiteral("words"), {5, 0}, newline, false, false, false,
            Action::none, {}, {"tableNewline", "listNewline", "paragraphNewline"}},
        {"Tab outside a table and a list", QStringLiteral("words"), {5, 0}, EditCommand::insertTab, false,
            false, false, Action::none, {}, {"tableTab", "listIndent"}},
        {"back-tab outside a table", QStringLiteral("words"), {5, 0}, EditCommand::insertBacktab, false, false,
            false, Action::none, {}, {"tableBacktab"}},
        {"delete-backward outside a list", QStringLiteral("words"), {5, 0}, EditCommand::deleteBackward, false,
            false, false, Action::none, {}, {"listOutdent"}},
        {"a line break always inserts one", QStringLiteral("words"), {5, 0}, EditCommand::insertLineBreak,
            false, false, false, Action::lineBreak, QStringLiteral("words\n"), {}},
    };
    for (const Case& c : cases) {
        test::TestStyler styler;
        // The styled engine supplies the hidden marker ranges. route gets a pointer to them, so
        // the engine has to live through the call.
        const auto engine = test::styledEngine(styler, c.text, 0, c.screenplay);
        test::FakeHandlers handlers;
        handlers.table = nextCell;
        const KeyRouting::Route route = KeyRouting::route(
            {c.command, c.shift, c.text, c.selection, c.screenplay, c.showsMarkdown, &engine->hiddenMarkdown()},
            handlers);
        EXPECT_EQ(route.action, c.action) << c.name;
        // Tests for null, not empty, so a case could still expect an empty text.
        if (!c.after.isNull()) {
            EXPECT_EQ(route.change.applied(c.text), c.after) << c.name;
        }
        // The whole list is compared, so a handler asked needlessly or out of turn fails the case
        // even when the action is right.
        EXPECT_EQ(handlers.asked, c.asked) << c.name;
    }
}

TEST(KeyRouting, AHandlersAnswerWithoutTextOnlyMovesTheCaret)
{
    const QString text = QStringLiteral("INT. HOUSE - DAY\n\nShe waits.");
    constexpr auto newline = EditCommand::insertNewline;
    test::FakeHandlers handlers;
    // Both answers are in place at once, and the screenplay flag decides which one is used. The
    // calls pass no hidden ranges, so the caret positions come from the answers alone.
    handlers.list = stayPut;
    handlers.screenplay = moveToNextLine;
    // The list and paragraph handlers' empty answer changes nothing.
    EXPECT_EQ(KeyRouting::route({newline, false, text, {3, 0}, false, false, nullptr}, handlers).action,
        Action::nothing);
    // Same key and caret, now as a screenplay: the first newline after 3 is at 16, so the caret
    // moves to 17.
    const auto moved = KeyRouting::route({newline, false, text, {3, 0}, true, false, nullptr}, handlers);
    EXPECT_EQ(moved.action, Action::moveCaret);
    EXPECT_EQ(moved.change.selection, (TextRange{17, 0}));
    // An answer that leaves the caret where it was counts as nothing in a screenplay too.
    handlers.screenplay = stayPut;
    EXPECT_EQ(KeyRouting::route({newline, false, text, {3, 0}, true, false, nullptr}, handlers).action,
        Action::nothing);
    // Once the answer holds text, the route applies it and keeps the handler's caret, 3 + 3 = 6.
    handlers.list = continueList;
    const auto continued = KeyRouting::route({newline, false, text, {3, 0}, false, false, nullptr}, handlers);
    EXPECT_EQ(continued.action, Action::apply);
    EXPECT_EQ(continued.change.selection, (TextRange{6, 0}));
}

} // namespace
} // namespace bw
