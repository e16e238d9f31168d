/*
 * Opens a Fountain script in a full window and checks that the Format menu, its shortcuts and the
 * text format popover make the same edits and show matching marks. Documents are written as marked
 * strings, where ‸ stands for the caret and ⟦ ⟧ enclose a selection. load() turns such a string
 * into text and selection, a command runs, and written() turns the result back for comparison. The
 * popover is created once in SetUp() and shared by the helpers, so marks() can read its rows even
 * while it is closed.
 */
#include "app/window/MenuMnemonics.h"
#include "editor/coordinator/EditorController.h"
#include "editor/format/FormatRow.h"
#include "editor/format/TextFormatPopover.h"
#include "support/MarkedText.h"
#include "typing/TypingRig.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::MarkedText;

// A Fountain document opened as the writer opens one, in its window with the menus and toolbar.
class ScreenplayWindowTest : public ::testing::Test, public test::TypingRig {
protected:
    void SetUp() override
    {
        window = openFile(QStringLiteral("Script.fountain"), QStringLiteral("INT. HOUSE - DAY\n"));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->editor().isScreenplay());
        // Opened once, the popover stays and follows the caret while it is hidden.
        QToolButton* textFormat = item(window->toolbar(), QStringLiteral("Text Format"));
        ASSERT_TRUE(textFormat);
        textFormat->click();
        popover = window->toolbar().textFormatPopover();
        ASSERT_TRUE(popover && popover->isVisible());
        popover->close();
        // Returns focus to the window after the popover closes, so that later key presses sent to
        // the window arrive in the document.
        focus(*window);
    }

    MarkdownTextView& textView() const { return window->editorView().textView(); }

    // The text is replaced before the selection is set, because the offsets refer to the new text.
    void load(const QString& marked) const
    {
        const MarkedText before = MarkedText::parse(marked);
        textView().replaceAllText(before.text);
        textView().setSelectedRange(before.selection);
    }

    // The reverse of load(): the selection is written into the string, so one comparison checks
    // both the text and where the caret ended up.
    QString written() const { return MarkedText{textView().text(), textView().selectedRange()}.written(); }

    QMenu* formatMenu() const
    {
        for (QAction* menu : window->menuBar()->actions()) {
            if (MenuMnemonics::visibleText(menu->text()) == QStringLiteral("Format"))
                return menu->menu();
        }
        return nullptr;
    }

    // Hidden items are passed over, so an item that exists but is not shown counts as missing and
    // gives null.
    QAction* formatItem(const QString& title) const
    {
        for (QAction* action : formatMenu()->actions()) {
            if (action->isVisible() && MenuMnemonics::visibleText(action->text()) == title)
                return action;
        }
        return nullptr;
    }

    // The shown Format items with a check mark, then the popover's marked rows.
    QStringList marks() const
    {
        QStringList marked;
        // Menu marks are gathered before row marks, and the expected lists in the tests depend on
        // that order. The menu is read without being opened, so its check marks must already be up
        // to date.
        for (const QAction* action : formatMenu()->actions()) {
            if (action->isVisible() && action->isChecked())
                marked << QStringLiteral("menu ") + MenuMnemonics::visibleText(action->text());
        }
        // The rows are found as children of the popover, which works whether or not it is showing.
        for (const FormatRow* row : popover->findChildren<FormatRow*>()) {
            if (row->isSelected())
                marked << QStringLiteral("row ") + row->text();
        }
        return marked;
    }

    DocumentWindow* window = nullptr;
    TextFormatPopover* popover = nullptr;
};

// A Format item, its key if it has one, the marked text before and after it, and the marks then.
struct Command {
    const char* item;
    // A default-constructed combination means the item is tested from the menu alone.
    QKeyCombination key;
    const char16_t* before;
    const char16_t* after;
    // Must be the complete list: an extra mark fails the test just as a missing one does.
    QStringList marks;
};

TEST_F(ScreenplayWindowTest, EachFormatItemAndKeyRewritesTheLineAndMarksWhatItMade)
{
    const QKeyCombination none;
    // Several items appear twice because the result depends on the line. Scene Heading only
    // capitalises "int. kitchen - day", which already reads as a heading, but puts a dot before
    // "kitchen" to force one. Dialogue either drops the parentheses or closes the blank line under
    // the character's name. Note and Underline wrap a selection and unwrap it again, and for Note
    // a caret inside the brackets is enough, leaving the words selected.
    const Command commands[] = {
        {"Scene Heading", none, u"INT. HOUSE - DAY\n\nJohn waits.\n\nint. kitchen - day‸\n",
            u"INT. HOUSE - DAY\n\nJohn waits.\n\nINT. KITCHEN - DAY‸\n", {"row Scene Heading"}},
        {"Scene Heading", none, u"INT. HOUSE - DAY\n\nkitchen‸\n", u"INT. HOUSE - DAY\n\n.KITCHEN‸\n",
            {"row Scene Heading"}},
        {"Action", none, u"INT. HOUSE - DAY\n\n> the end‸ <\n", u"INT. HOUSE - DAY\n\nthe end‸\n", {"row Action"}},
        {"Character", none, u"INT. HOUSE - DAY\n\njohn‸\nHello.\n", u"INT. HOUSE - DAY\n\nJOHN‸\nHello.\n",
            {"row Character"}},
        {"Parenthetical", none, u"INT. HOUSE - DAY\n\nJOHN\nwhispers‸\nHello.\n",
            u"INT. HOUSE - DAY\n\nJOHN\n(whispers)‸\nHello.\n", {"row Parenthetical"}},
        {"Dialogue", none, u"INT. HOUSE - DAY\n\nJOHN\n(beat)‸\n", u"INT. HOUSE - DAY\n\nJOHN\nbeat‸\n",
            {"row Dialogue"}},
        {"Dialogue", none, u"INT. HOUSE - DAY\n\nJOHN\n\nHello.‸\n", u"INT. HOUSE - DAY\n\nJOHN\nHello.‸\n",
            {"row Dialogue"}},
        {"Transition", none, u"INT. HOUSE - DAY\n\ncut to:‸\n\nINT. YARD - DAY\n",
            u"INT. HOUSE - DAY\n\nCUT TO:‸\n\nINT. YARD - DAY\n", {"row Transition"}},
        {"Centered", none, u"INT. HOUSE - DAY\n\nthe end‸\n", u"INT. HOUSE - DAY\n\n> the end‸ <\n", {"row Centered"}},
        {"Note", none, u"INT. HOUSE - DAY\n\nJohn ⟦waits⟧.\n", u"INT. HOUSE - DAY\n\nJohn [[⟦waits⟧]].\n",
            {"menu Note", "row Action", "row Note"}},
        {"Note", none, u"INT. HOUSE - DAY\n\nJohn [[wa‸its]].\n", u"INT. HOUSE - DAY\n\nJohn ⟦waits⟧.\n",
            {"row Action"}},
        {"Section", none, u"INT. HOUSE - DAY\n\nAct one‸\n", u"INT. HOUSE - DAY\n\n# Act one‸\n",
            {"menu Section", "row Section"}},
        {"Synopsis", none, u"INT. HOUSE - DAY\n\nThey meet‸\n", u"INT. HOUSE - DAY\n\n= They meet‸\n",
            {"menu Synopsis", "row Synopsis"}},
        {"Hide Text", none, u"INT. HOUSE - DAY\n\nJohn waits.‸\n", u"INT. HOUSE - DAY\n\n/*⟦John waits.⟧*/\n",
            {"menu Hide Text", "row Hide Text"}},
        {"Page Break", Qt::CTRL | Qt::Key_Return, u"INT. HOUSE - DAY\n\nJohn waits.‸\nHe sits.\n",
            u"INT. HOUSE - DAY\n\nJohn waits.\n\n===\n\n‸He sits.\n", {"row Action"}},
        {"Underline", Qt::CTRL | Qt::Key_U, u"INT. HOUSE - DAY\n\nJohn ⟦waits⟧.\n",
            u"INT. HOUSE - DAY\n\nJohn _⟦waits⟧_.\n", {"row Action"}},
        {"Underline", Qt::CTRL | Qt::Key_U, u"INT. HOUSE - DAY\n\nJohn _⟦waits⟧_.\n",
            u"INT. HOUSE - DAY\n\nJohn ⟦waits⟧.\n", {"row Action"}},
    };
    for (const Command& command : commands) {
        const QString title = QString::fromLatin1(command.item);
        // Runs the menu item first and then, if the row has a key, the same case again by that
        // key. Both must give the same text, selection and marks.
        for (const bool byKey : {false, true}) {
            if (byKey && command.key == none)
                continue;
            SCOPED_TRACE((title + (byKey ? u" by its key"_qs : u""_qs)).toStdString());
            // Each pass starts from freshly loaded text, so the key run does not build on what the
            // menu run left.
            load(QString::fromUtf16(command.before));
            QAction* action = formatItem(title);
            ASSERT_TRUE(action && action->isEnabled());
            if (byKey) {
                // Checks the shortcut shown on the item as well as the effect of pressing it,
                // since either could be wrong alone.
                EXPECT_EQ(action->shortcut(), QKeySequence(command.key));
                QTest::keyClick(window->windowHandle(), command.key.key(), command.key.keyboardModifiers());
            } else {
                action->trigger();
            }
            EXPECT_EQ(written(), QString::fromUtf16(command.after));
            // Read before the undo below, because the marks describe the line as the command left
            // it.
            EXPECT_EQ(marks(), command.marks);
            // One undoable change, whatever the command did.
            textView().undo();
            // The text alone is compared here; where the caret lands after an undo is not checked.
            EXPECT_EQ(textView().text(), MarkedText::parse(QString::fromUtf16(command.before)).text);
        }
    }
}

TEST_F(ScreenplayWindowTest, TitlePageOpensTheScriptWithTheTemplateOnceWithUntitledSelected)
{
    // The script begins with two empty lines, and the caret stands at its end, so the template
    // must go to the top of the document and not to the caret.
    load(u"\n\nINT. HOUSE - DAY‸\n"_qs);
    QAction* titlePage = formatItem(QStringLiteral("Title Page"));
    ASSERT_TRUE(titlePage && titlePage->isEnabled());
    titlePage->trigger();
    const QString text = textView().text();
    // The start and the end are checked separately, which leaves whatever the template puts after
    // "Author: " open.
    EXPECT_TRUE(text.startsWith(u"Title: Untitled\nCredit: Written by\nAuthor: "_qs)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"\n\nINT. HOUSE - DAY\n"_qs)) << text.toStdString();
    EXPECT_EQ(text.count(u"Title: "_qs), 1);
    // "Title: " is 7 characters long and "Untitled" is 8, so the placeholder is selected and
    // typing replaces it.
    EXPECT_EQ(textView().selectedRange(), (TextRange{7, 8}));
    // Once the script has its title page the item is disabled, which is what keeps a second
    // template out.
    EXPECT_FALSE(titlePage->isEnabled());
}

// The popover's rows run the same commands as the menu, on the window's own text.
TEST_F(ScreenplayWindowTest, ThePopoverRowsRewriteTheLineAndFollowTheCaret)
{
    load(u"INT. HOUSE - DAY\n\njohn‸\nHello.\n"_qs);
    QToolButton* textFormat = item(window->toolbar(), QStringLiteral("Text Format"));
    // Opens the popover made in SetUp() again, so the pointer kept in the fixture is still the
    // right one.
    textFormat->click();
    ASSERT_TRUE(popover->isVisible());
    // Searches again on each call, so no row pointer is held across a command that changes the
    // document.
    const auto row = [this](const QString& title) -> FormatRow* {
        for (FormatRow* row : popover->findChildren<FormatRow*>()) {
            if (row->text() == title)
                return row;
        }
        return nullptr;
    };
    ASSERT_TRUE(row(QStringLiteral("Character")));
    row(QStringLiteral("Character"))->click();
    EXPECT_EQ(written(), u"INT. HOUSE - DAY\n\nJOHN‸\nHello.\n"_qs);
    // With no selection to wrap, Note inserts an empty pair of brackets at the caret and leaves
    // the caret between them, ready for typing.
    row(QStringLiteral("Note"))->click();
    EXPECT_EQ(written(), u"INT. HOUSE - DAY\n\nJOHN[[‸]]\nHello.\n"_qs);
    // Clicking rows must not close the popover, so several commands can be given in a row.
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(row(QStringLiteral("Note"))->isSelected());
    EXPECT_TRUE(formatItem(QStringLiteral("Note"))->isChecked());

    // Moving the caret to the first line, with no command given, must change the marks. The exact
    // list also proves that the Note mark has gone from both the menu and the rows.
    textView().setSelectedRange({0, 0});
    EXPECT_EQ(marks(), QStringList{"row Scene Heading"});
}

} // namespace
} // namespace bw
