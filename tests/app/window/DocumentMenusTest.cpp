/*
 * Runs real document windows, made by a controller through a menu-building window factory, and
 * drives their menus with synthesized keys and clicks. Most checks ask where the keyboard ends up:
 * after a window opens, a menu closes, a toolbar click or a switch of windows, the next letters
 * must land in the text of the right window. The fixture wires factory, controller and window list
 * into one loop, with shell commands that count their calls or make documents. The tests reach
 * windows either by focusing them directly or by taking the one the controller brought forward,
 * which leaves the focus itself under test.
 */
#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/AppDocumentWindows.h"
#include "app/updates/Updater.h"
#include "app/welcome/OpenQuickly.h"
#include "app/welcome/OpenQuicklyPanel.h"
#include "app/window/MenuMnemonics.h"
#include "app/window/MenuWindowFactory.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "shell/DocumentController.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

namespace bw {
namespace {

class DocumentMenusTest : public ::testing::Test, public test::WindowFixture {
protected:
    DocumentMenusTest()
    {
        // The controller takes the factory when it is made, so the factory can learn of the
        // controller and the window list only here, once all three exist.
        factory.attach(controller, windows);
        DocumentController::setShared(&controller);
    }
    // The destructor's body runs before the members are destroyed, so the shared pointer is
    // cleared while the controller it points to is still alive.
    ~DocumentMenusTest() override { DocumentController::setShared(nullptr); }

    // Focuses the window explicitly, so it suits tests of what the menus do. A test of whether a
    // window takes the keys by itself has to use frontWindow() instead.
    DocumentWindow& newWindow()
    {
        AppDocument* document = controller.newDocument();
        auto* window = qobject_cast<DocumentWindow*>(controller.windowOf(*document));
        EXPECT_NE(window, nullptr);
        focus(*window);
        return *window;
    }

    // Compares titles as the reader sees them, without the access key marks, so a changed access
    // key does not break a lookup. It looks at the direct items of the named menu, not into
    // submenus, and gives nullptr when nothing matches. It hides the toolbar lookup of the same
    // name in WindowFixture, which callers must therefore qualify.
    static QAction* item(DocumentWindow& window, const QString& menuTitle, const QString& title)
    {
        for (QAction* menuAction : window.menuBar()->actions()) {
            if (MenuMnemonics::visibleText(menuAction->text()) != menuTitle || !menuAction->menu())
                continue;
            for (QAction* action : menuAction->menu()->actions()) {
                if (MenuMnemonics::visibleText(action->text()) == title)
                    return action;
            }
        }
        return nullptr;
    }

    // The window the controller brought forward, as the writer gets it: no click, no focus set.
    DocumentWindow* frontWindow()
    {
        // The window list has the front window first. On an empty list value(0) is null, the cast
        // passes the null on, and the caller gets nullptr after a recorded failure.
        auto* window = qobject_cast<DocumentWindow*>(windows.windows().value(0));
        EXPECT_NE(window, nullptr);
        if (window) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // The file written in the test's folder and opened as the writer opens one, brought forward.
    DocumentWindow* openFile(const QString& name, const QByteArray& text)
    {
        const QString path = folder.filePath(name);
        test::writeBytes(path, text);
        // The outcome callback is ignored, and the window is looked up as soon as the call
        // returns, so a failed open shows up as a wrong or missing front window.
        controller.openDocument(QUrl::fromLocalFile(path), [](const auto&) {});
        return frontWindow();
    }

    // Sends the keys to the native window rather than to a widget, so Qt routes them to whatever
    // holds the focus. The result is read from the text view regardless, so keys that went
    // elsewhere show up as missing letters. Each key goes through toLatin1(), which limits the
    // strings to Latin-1 characters.
    static QString typedInto(DocumentWindow& window, const QString& keys)
    {
        for (const QChar key : keys)
            QTest::keyClick(window.windowHandle(), key.toLatin1());
        return window.editorView().textView().text();
    }

    // Drafts stay in the test's folder and the autosave timers out of the way; the controller
    // takes the settings when it is made.
    static DocumentSettings settingsIn(const QTemporaryDir& folder)
    {
        DocumentSettings settings;
        settings.draftsFolder = folder.filePath(QStringLiteral("Drafts"));
        // An hour outlasts a test run, so neither timer fires while a test is working.
        settings.autosavePause = std::chrono::hours(1);
        settings.autosaveLatest = std::chrono::hours(1);
        return settings;
    }

    // The order of these members matters. The settings and both defaults files use the folder, the
    // updater points at its defaults, the factory holds the updater, the controller takes the
    // factory and the settings, and the window list takes the controller. Destruction runs
    // backwards, so each goes before what it refers to.
    QTemporaryDir folder;
    DocumentSettings settings = settingsIn(folder);
    UserDefaults updaterDefaults{folder.filePath(QStringLiteral("updates.json"))};
    Updater updater{Updater::Settings{.builtInFeed = {}, .currentVersion = QStringLiteral("1.0"),
        .defaults = &updaterDefaults, .isOffline = {}, .now = {}, .present = {}, .firstLook = std::chrono::milliseconds(0)}};
    int openQuicklyShown = 0;
    int settingsShown = 0;
    // The commands capture the fixture and reach the controller, which is declared further down.
    // That works because they run when a menu item or shortcut fires, after construction has
    // finished.
    MenuWindowFactory factory{DocumentWindow::Services{stores.context(), usage},
        ShellCommands{.newDocument = [this] { controller.newDocument(); },
            .newScreenplay = {},
            .openDocument = [] {},
            .openQuickly = [this] { ++openQuicklyShown; },
            .showSettings = [this] { ++settingsShown; },
            .quit = [] {},
            .updater = &updater}};
    UserDefaults controllerDefaults{folder.filePath(QStringLiteral("settings.json"))};
    AppDocumentController controller{factory, controllerDefaults, settings};
    AppDocumentWindows windows{controller};
};

TEST_F(DocumentMenusTest, TheFirstKeysInANewOrOpenedWindowReachTheText)
{
    DocumentWindow& first = newWindow();
    // Each row opens a window in its own way and gives the text that must stand before the typed
    // letters. The shortcuts go to the first window, which has the keyboard only for the first
    // row; the later rows send to it while another window is in front.
    const struct {
        const char* name;
        std::function<void()> open;
        QString before;
    } ways[] = {
        {"Ctrl+N", [&] { QTest::keyClick(first.windowHandle(), Qt::Key_N, Qt::ControlModifier); }, QString()},
        {"New Screenplay", [&] { QTest::keyClick(first.windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); },
            QString()},
        {"open",
            [&] {
                test::writeBytes(folder.filePath(QStringLiteral("Opened.md")), "Opened");
                controller.openDocument(
                    QUrl::fromLocalFile(folder.filePath(QStringLiteral("Opened.md"))), [](const auto&) {});
            },
            QStringLiteral("Opened")},
    };
    for (const auto& way : ways) {
        // The count is compared right after the opening step, with no waiting, so a window that
        // arrived later would fail here.
        const qsizetype before = windows.windows().size();
        way.open();
        ASSERT_EQ(windows.windows().size(), before + 1) << way.name;
        DocumentWindow* window = frontWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window, &first) << way.name;
        MarkdownTextView& text = window->editorView().textView();
        // Moves the caret without giving the view the focus, which is what is being tested. For
        // the opened file the caret goes after "Opened", so the text must end in "Openedab cd".
        text.setSelectedRange({text.text().size(), 0});
        EXPECT_TRUE(typedInto(*window, QStringLiteral("ab cd")).endsWith(way.before + QStringLiteral("ab cd")))
            << way.name << ": " << text.text().toStdString();
        // Typing into the text must not have switched the toolbar to its text formatting.
        EXPECT_FALSE(window->toolbar().showsTextFormat()) << way.name;
    }
}

TEST_F(DocumentMenusTest, AReactivatedWindowTypesIntoItsTextAndTheToolbarNeverTakesTheKeys)
{
    controller.newDocument();
    DocumentWindow* front = frontWindow();
    ASSERT_NE(front, nullptr);
    DocumentWindow& first = *front;
    controller.newDocument();
    // Besides the comparison, this call activates the second window, so activating the first one
    // afterwards is a real return to it.
    ASSERT_NE(frontWindow(), &first);
    QApplication::setActiveWindow(&first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
    EXPECT_EQ(typedInto(first, QStringLiteral("ab")), "ab");

    // A click on a toolbar item leaves the keys with the text.
    QToolButton* writingHelp = test::WindowFixture::item(first.toolbar(), QStringLiteral("Writing Help"));
    ASSERT_NE(writingHelp, nullptr);
    QTest::mouseClick(writingHelp, Qt::LeftButton);
    EXPECT_EQ(typedInto(first, QStringLiteral(" cd")), "ab cd");
    // Qt's StrongFocus and WheelFocus policies contain the TabFocus bit, so this test catches them
    // too. A widget that takes focus by click alone is not caught here; the typing after the click
    // above covers that for one button.
    for (const QWidget* widget : first.toolbar().findChildren<QWidget*>())
        EXPECT_FALSE(widget->focusPolicy() & Qt::TabFocus) << widget->metaObject()->className();
}

TEST_F(DocumentMenusTest, EveryMenuAndItemHasAnAccessKeyOfItsOwnAndTheTitlesReadAsBefore)
{
    DocumentWindow& window = newWindow();
    QStringList titles;
    // Held in a std::function so that it can call itself for submenus.
    std::function<void(const QList<QAction*>&, const QString&)> check = [&](const QList<QAction*>& actions,
                                                                            const QString& where) {
        // A fresh set for each level: two items of one menu may not share a letter, while items of
        // different menus may.
        QSet<QChar> keys;
        for (QAction* action : actions) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // For "&File" this gives "Alt+F", so the last character is the access key. A title
            // without a mark gives an empty string.
            const QString key = QKeySequence::mnemonic(action->text()).toString();
            EXPECT_FALSE(key.isEmpty()) << where.toStdString() << ": " << action->text().toStdString();
            EXPECT_FALSE(keys.contains(key.back())) << where.toStdString() << ": " << action->text().toStdString();
            keys.insert(key.back());
            if (QMenu* menu = action->menu()) {
                // Opening runs the menu's own filling and retitling first.
                menu->popup(QPoint());
                check(menu->actions(), MenuMnemonics::visibleText(action->text()));
                menu->close();
            }
        }
    };
    check(window.menuBar()->actions(), QStringLiteral("menu bar"));
    for (QAction* menu : window.menuBar()->actions())
        titles << MenuMnemonics::visibleText(menu->text());
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "Format", "View", "Help"}));
    // The loop above strips the marks, so the raw text is compared once to show that the mark is
    // really there.
    EXPECT_EQ(window.menuBar()->actions().value(0)->text(), "&File");
}

TEST_F(DocumentMenusTest, AltWithALetterOpensItsMenuAndF10TheMenuBarWithoutTyping)
{
    DocumentWindow& window = newWindow();
    MarkdownTextView& text = window.editorView().textView();
    text.replaceAllText(QStringLiteral("river map"));
    // Selects "river". A letter that slipped through to the text would replace the selection, so
    // the unchanged text and range below prove that the menu took it.
    text.setSelectedRange({0, 5});
    QMenu* file = window.menuBar()->actions().value(0)->menu();
    QMenu* edit = window.menuBar()->actions().value(1)->menu();
    ASSERT_TRUE(file && edit);

    QTest::keyClick(window.windowHandle(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    file->close();
    QTest::keyClick(window.windowHandle(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }));
    edit->close();
    EXPECT_EQ(text.text(), "river map");
    EXPECT_EQ(text.selectedRange(), (TextRange{0, 5}));

    QTest::keyClick(window.windowHandle(), Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }));
    // Shows that F10 opened the first menu through the bar, with its entry marked active.
    EXPECT_EQ(window.menuBar()->activeAction(), file->menuAction());
    file->close();
    EXPECT_EQ(text.text(), "river map");
}

// Qt leaves the menu bar holding the keyboard after Escape, where the writer's next letters would
// open menus and run their items; however the menu was opened, the keys go back to the text.
TEST_F(DocumentMenusTest, AMenuClosedWithEscapeGivesTheKeysBackToTheText)
{
    DocumentWindow& window = newWindow();
    MarkdownTextView& text = window.editorView().textView();
    QMenuBar* bar = window.menuBar();
    QAction* format = bar->actions().value(2);
    ASSERT_TRUE(format && format->menu());
    // Four ways to open a menu, run one after another in the same window, so each also starts from
    // the state that the previous Escape left behind.
    const struct {
        const char* name;
        std::function<void()> open;
    } ways[] = {
        {"a click on Format",
            [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(format).center()); }},
        {"Alt+O", [&] { QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::AltModifier); }},
        {"F10", [&] { QTest::keyClick(window.windowHandle(), Qt::Key_F10); }},
        {"Alt alone, then Down",
            [&] {
                QTest::keyClick(window.windowHandle(), Qt::Key_Alt);
                QTest::keyClick(window.windowHandle(), Qt::Key_Down);
            }},
    };
    QString typed;
    for (const auto& way : ways) {
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << way.name;
        // Although sent to the document window, the key reaches the menu, since Qt passes keys on
        // to an open popup.
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << way.name;
        // The window manager hands the window the keyboard back from the popup.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << way.name;
        ASSERT_TRUE(text.hasFocus()) << way.name;
        // The expected text grows with each round: after the second way it is the same sentence
        // twice. Letters lost in an earlier round would therefore fail the later ones too.
        typed += QStringLiteral(" B2 sprint words.");
        EXPECT_EQ(typedInto(window, QStringLiteral(" B2 sprint words.")), typed) << way.name;
    }
}

TEST_F(DocumentMenusTest, CtrlOOpensOpenQuicklyAndCtrlCommaTheSettings)
{
    DocumentWindow& window = newWindow();
    QAction* open = item(window, "File", "Open…");
    ASSERT_NE(open, nullptr);
    // The Open item carries no shortcut because Ctrl+O belongs to Open Quickly, as the counter
    // below confirms.
    EXPECT_TRUE(open->shortcut().isEmpty());
    ASSERT_NE(item(window, "Edit", "Settings…"), nullptr);

    QTest::keyClick(&window.editorView().textView(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window.editorView().textView(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(openQuicklyShown, 1);
    EXPECT_EQ(settingsShown, 1);
}

TEST_F(DocumentMenusTest, OpenQuicklyOnAnOpenDocumentLeavesTheKeysInItsWindow)
{
    // A is opened before B, which leaves B in front and A second in the window list.
    for (const QString& name : {QStringLiteral("A.md"), QStringLiteral("B.md")}) {
        test::writeBytes(folder.filePath(name), "Doc " + name.left(1).toUtf8() + ".");
        controller.openDocument(QUrl::fromLocalFile(folder.filePath(name)), [](const auto&) {});
    }
    DocumentWindow* b = frontWindow();
    auto* a = qobject_cast<DocumentWindow*>(windows.windows().value(1));
    ASSERT_TRUE(a && b);
    OpenQuickly openQuickly{windows, usage};
    openQuickly.show();
    // The panel deletes itself once it has closed.
    const QPointer<OpenQuicklyPanel> panel = openQuickly.panel();
    ASSERT_TRUE(panel && QTest::qWaitForWindowActive(panel));
    // The first row is A, not the front document B, so pressing Return at once switches windows.
    ASSERT_EQ(panel->rows().value(0).value_or(QUrl()).fileName(), "A.md");
    // The window manager hands the keyboard back to the window under the panel once it has gone.
    QObject::connect(
        panel->windowHandle(), &QWindow::visibleChanged, b,
        [b](bool visible) {
            if (!visible)
                b->activateWindow();
        },
        Qt::QueuedConnection);

    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel; }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == a; }));
    // Types into whichever widget of A holds the focus, not into its text view by name, so a focus
    // left on some other widget would be noticed.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && focused->window() == a);
    QTest::keyClicks(focused, QStringLiteral("OQ3"));
    EXPECT_TRUE(a->editorView().textView().text().contains("OQ3")) << a->editorView().textView().text().toStdString();
    EXPECT_EQ(b->editorView().textView().text(), "Doc B.");
}

TEST_F(DocumentMenusTest, EndWritingSprintIsEnabledOnlyWhileASprintRuns)
{
    DocumentWindow& window = newWindow();
    QAction* endSprint = item(window, "File", "End Writing Sprint");
    ASSERT_NE(endSprint, nullptr);
    EXPECT_FALSE(endSprint->isEnabled());
    // The item was fetched once and its menu is not opened again, so its enabled state must follow
    // the stored value directly.
    UserDefaults::standard().setBool(true, QStringLiteral("sprintActive"));
    EXPECT_TRUE(endSprint->isEnabled());
    UserDefaults::standard().setBool(false, QStringLiteral("sprintActive"));
    EXPECT_FALSE(endSprint->isEnabled());
}

TEST_F(DocumentMenusTest, TheTextsContextMenuCarriesTheLinkCommentAndCopyItems)
{
    DocumentWindow& window = newWindow();
    MarkdownTextView& text = window.editorView().textView();
    text.replaceAllText(QStringLiteral("A note{>>Check this<<} here."));
    // The caller owns the menu. The point lies in the top left corner, over the start of the text.
    const std::unique_ptr<QMenu> menu = text.contextMenu(QPointF(1, 1));
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << action->text();
    for (const char* title : {"Edit Link…", "Remove Link", "Copy as Plain Text", "Copy as HTML"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title << " in " << titles.join(", ").toStdString();
}

// Without a window manager the active window need not be the one whose menu bar was clicked: the
// export, print and copy items of a window act on its own document whichever window is active.
TEST_F(DocumentMenusTest, AWindowsExportPrintAndCopyItemsActOnItsOwnDocumentWhileAnotherIsActive)
{
    DocumentWindow* ours = openFile(QStringLiteral("Ours.md"), "Our words.");
    ASSERT_NE(ours, nullptr);
    DocumentWindow* theirs = openFile(QStringLiteral("Theirs.fountain"), "INT. THEIR HOUSE - DAY\n");
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(ours, theirs);
    ASSERT_EQ(QApplication::activeWindow(), theirs);

    // The export section shows the items for our Markdown, not for their screenplay.
    QMenu* file = ours->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    // The menu is not opened, so the signal is sent by hand to run the code that shows and hides
    // the export items.
    emit file->aboutToShow();
    QAction* plainText = item(*ours, "File", "Export as Plain Text…");
    ASSERT_NE(plainText, nullptr);
    EXPECT_TRUE(plainText->isVisible());
    EXPECT_FALSE(item(*ours, "File", "Export as PDF…")->isVisible());

    plainText->trigger();
    // A dialog found among the children of our window belongs to it; the same search in the other
    // window must find nothing.
    auto* save = ours->findChild<QFileDialog*>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(theirs->findChild<QFileDialog*>(), nullptr);
    const QString exported = folder.filePath(QStringLiteral("Exported.txt"));
    save->selectFile(exported);
    // QFileDialog narrows accept() to protected, while QDialog has it public. The call is virtual,
    // so the file dialog's own version still runs.
    static_cast<QDialog*>(save)->accept();
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(exported); }));
    EXPECT_EQ(test::bytesOf(exported).trimmed(), "Our words.");

    item(*ours, "File", "Print…")->trigger();
    auto* print = ours->findChild<QPrintDialog*>();
    ASSERT_NE(print, nullptr);
    // The suggested print file takes the folder and base name of our document: Ours.md gives
    // Ours.pdf.
    EXPECT_EQ(print->findChild<QLineEdit*>(QStringLiteral("filename"))->text(), folder.filePath("Ours.pdf"));
    EXPECT_EQ(theirs->findChild<QPrintDialog*>(), nullptr);
    print->reject();

    // Both windows have a selection. Ours gives "Our", so an item acting on the active window
    // would copy the scene heading instead. The clipboard is emptied first so that old contents
    // cannot pass the check.
    ours->editorView().textView().setSelectedRange({0, 3});
    theirs->editorView().textView().selectAll();
    QGuiApplication::clipboard()->clear();
    item(*ours, "Edit", "Copy as Plain Text")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), "Our");
}

TEST_F(DocumentMenusTest, HelpOffersAboutAndCheckForUpdates)
{
    DocumentWindow& window = newWindow();
    EXPECT_NE(item(window, "Help", "About Brellonwick"), nullptr);
    // The fixture's updater has an empty built-in feed, and the item is expected in the menu all
    // the same.
    EXPECT_NE(item(window, "Help", "Check for Updates…"), nullptr);
}

} // namespace
} // namespace bw
