/*
 * Drives a document window through its menu bar, keyboard, clipboard and status line, and checks
 * that each route reaches that window's own editor. The fixture opens a window and then attaches
 * the menus, while two static lookups find menus and items by the title a user sees. The spelling
 * tests replace the editor's hook for the next issue with a stub that counts its calls and returns
 * a fixed range. The count shows that a command arrived, and the selection shows that its answer
 * was used.
 */
#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/window/DocumentMenus.h"
#include "app/window/MenuMnemonics.h"
#include "app/window/StatusLine.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/find/FindAction.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace bw {
namespace {

class EditMenuTest : public ::testing::Test, public test::WindowFixture {
public:
    // documents.back() is read after openShown() has returned, so the menus are bound to the
    // newest document and not to one opened before it.
    DocumentWindow& openWithMenus(const QString& text)
    {
        DocumentWindow& window = openShown(text);
        new DocumentMenus(window, *documents.back(), harness.start(), ShellCommands{});
        return window;
    }

    // Compares visible text because an action's raw text can also carry a mnemonic marker. The
    // result is null when no title matches, and also when the matching action has no submenu.
    static QMenu* menu(const DocumentWindow& window, const QString& title)
    {
        for (QAction* action : window.menuBar()->actions()) {
            if (MenuMnemonics::visibleText(action->text()) == title)
                return action->menu();
        }
        return nullptr;
    }

    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (MenuMnemonics::visibleText(action->text()) == title)
                return action;
        }
        return nullptr;
    }

    test::ControllerHarness harness;
};

TEST_F(EditMenuTest, TheEditMenuCarriesPasteAndMatchStyleTheSpellingMenuAndWritingHelp)
{
    DocumentWindow& window = openWithMenus(QStringLiteral("Some text"));
    QMenu* edit = menu(window, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    QStringList titles;
    // Separators become "-", so the comparison below checks the grouping of the items as well as
    // their order.
    for (const QAction* action : edit->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : MenuMnemonics::visibleText(action->text()));
    // The list is cut at Paste, so items above it can change without failing this test, while
    // everything from Paste to the end must match exactly.
    EXPECT_EQ(titles.mid(titles.indexOf(QStringLiteral("Paste"))),
        (QStringList{"Paste", "Paste and Match Style", "Select All", "-", "Copy as Plain Text", "Copy as HTML", "-",
            "Find…", "Find Next", "Find Previous", "-", "Spelling and Grammar", "Writing Help", "-", "Settings…"}));
    QAction* spelling = item(*edit, QStringLiteral("Spelling and Grammar"));
    ASSERT_TRUE(spelling && spelling->menu());
    EXPECT_TRUE(item(*spelling->menu(), QStringLiteral("Check Document Now")));
}

TEST_F(EditMenuTest, TheSpellingKeysReachTheEditorOfTheWindow)
{
    DocumentWindow& window = openWithMenus(QStringLiteral("One twoo"));
    MarkdownTextView& view = window.editorView().textView();
    int asked = 0;
    // Offset 4 and length 4 cover "twoo" in "One twoo", whatever position the hook is asked from.
    window.editorView().coordinator().hooks.nextProofreadingIssue = [&asked](qsizetype) {
        ++asked;
        return std::optional(TextRange{4, 4});
    };
    // The key goes to the native window and not straight to the view, so it has to pass through
    // shortcut and focus handling as a real key press would.
    QTest::keyClick(window.windowHandle(), Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 4}));
}

TEST_F(EditMenuTest, PasteAndMatchStyleAndTheSpellingCommandsActOnTheEditorOfTheWindow)
{
    DocumentWindow& window = openWithMenus(QStringLiteral("One twoo"));
    MarkdownTextView& view = window.editorView().textView();
    int asked = 0;
    window.editorView().coordinator().hooks.nextProofreadingIssue = [&asked](qsizetype) {
        ++asked;
        return std::optional(TextRange{4, 4});
    };
    QMenu* edit = menu(window, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    QAction* plainPaste = item(*edit, QStringLiteral("Paste and Match Style"));
    QAction* spelling = item(*edit, QStringLiteral("Spelling and Grammar"));
    ASSERT_TRUE(plainPaste && spelling && spelling->menu());
    EXPECT_EQ(plainPaste->shortcut().toString(), QStringLiteral("Ctrl+Alt+Shift+V"));

    QApplication::clipboard()->setText(QStringLiteral(" dog"));
    // The menu is not popped up here, so the signal is sent by hand to run whatever is connected
    // to its opening. The clipboard is filled first so that those handlers find the text there.
    emit edit->aboutToShow();

    view.setSelectedRange({view.text().size(), 0});
    plainPaste->trigger();
    EXPECT_EQ(view.text(), QStringLiteral("One twoo dog"));

    // From a field inside the editor, the commands still reach the editor.
    view.performFindAction(FindAction::showFindInterface);
    // Proves that focus has left the text view for a line edit; without this, the loop below would
    // not test commands given from a field.
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    for (const char* title : {"Show Spelling and Grammar", "Check Document Now"}) {
        // Clears the selection left by the previous round, which would otherwise satisfy the check
        // even if this command did nothing.
        view.setSelectedRange({0, 0});
        QAction* command = item(*spelling->menu(), QString::fromUtf8(title));
        ASSERT_TRUE(command) << title;
        command->trigger();
        EXPECT_EQ(view.selectedRange(), (TextRange{4, 4})) << title;
    }
    // One question for each of the two commands, so neither the paste nor opening the find field
    // asked for an issue.
    EXPECT_EQ(asked, 2);

    view.setSelectedRange({0, 0});
    window.statusLine().fixButton().click();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 4}));
}

TEST_F(EditMenuTest, WritingHelpCountsFromTheMenuOnlyAndShowsOnInTheToolbar)
{
    DocumentWindow& window = openWithMenus(QString());
    QAction* writingHelp = item(*menu(window, QStringLiteral("Edit")), QStringLiteral("Writing Help"));
    ASSERT_TRUE(writingHelp);
    ASSERT_FALSE(window.writingHelp());
    writingHelp->trigger();
    EXPECT_TRUE(window.writingHelp());
    EXPECT_TRUE(window.toolbar().state().writingHelp);
    EXPECT_EQ(counted(UsageFeature::writingHelpToggle), 1);
    // Switching the mode off in code must uncheck the menu item but leave the usage count at 1,
    // since the count stands for menu use.
    window.setWritingHelp(false);
    EXPECT_FALSE(writingHelp->isChecked());
    EXPECT_EQ(counted(UsageFeature::writingHelpToggle), 1);
}

TEST_F(EditMenuTest, CtrlAltSemicolonTogglesWritingHelpAndOnlyAltGrTypesWithAlt)
{
    DocumentWindow& window = openWithMenus(QStringLiteral("Text"));
    MarkdownTextView& view = window.editorView().textView();
    const struct {
        const char* name;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        // What the press must add to the document; an empty string means the text stays as it was.
        QString typed;
    } presses[] = {
        {"Ctrl+Alt+;", Qt::Key_Semicolon, QStringLiteral(";"), Qt::ControlModifier | Qt::AltModifier, QString()},
        {"Alt+Q", Qt::Key_Q, QStringLiteral("q"), Qt::AltModifier, QString()},
        {"Alt+Shift+1", Qt::Key_Exclam, QStringLiteral("!"), Qt::AltModifier | Qt::ShiftModifier, QString()},
        // AltGr+Q on a German layout, as X reports it: the third level's group switch.
        {"AltGr+Q", Qt::Key_At, QStringLiteral("@"), Qt::GroupSwitchModifier, QStringLiteral("@")},
        // The same where AltGr arrives as Ctrl+Alt: the key's own character is q, not @.
        {"AltGr+Q as Ctrl+Alt", Qt::Key_Q, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier,
            QStringLiteral("@")},
        {"AltGr+E as Alt", Qt::Key_E, QStringLiteral("€"), Qt::AltModifier, QStringLiteral("€")},
    };
    // Tracks the expected mode across the presses, which share one window; the semicolon row is
    // the one that flips it.
    bool writingHelp = window.writingHelp();
    for (const auto& press : presses) {
        // With the caret at the end, typed text is appended, so before + typed is the whole
        // expected document. "Text" stays unchanged for three rows, then grows to "Text@",
        // "Text@@" and "Text@@€".
        view.setSelectedRange({view.text().size(), 0});
        const QString before = view.text();
        // Key and text are passed separately because the AltGr rows need them to disagree, such as
        // Key_Q carrying "@". That difference separates typing from a shortcut when both hold
        // Ctrl+Alt.
        QTest::sendKeyEvent(QTest::Click, window.windowHandle(), press.key, press.text, press.modifiers);
        EXPECT_EQ(view.text(), before + press.typed) << press.name;
        if (press.key == Qt::Key_Semicolon)
            writingHelp = !writingHelp;
        EXPECT_EQ(window.writingHelp(), writingHelp) << press.name;
    }
}

} // namespace
} // namespace bw
