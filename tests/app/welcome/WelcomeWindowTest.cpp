/*
 * Checks the welcome window's look, its recent documents, its keys and commands, and when it comes
 * and goes by itself. A fake shell stands in for the document windows, and counters record the
 * commands that were run. For the coming and going, startWatching() is called first, then document
 * windows are opened and closed on the shell, which starts a pause after which the welcome window
 * may appear. The pause is set to an hour so that it cannot end by chance, and runThePause() ends
 * it when a test is ready.
 */
#include "app/welcome/WelcomeWindow.h"
#include "AppTestSupport.h"
#include "FakeShell.h"
#include "app/welcome/WelcomeView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace bw {
namespace {

using namespace std::chrono_literals;

// commands() runs while welcome is being built and its functions use shell and the two counters,
// so those are declared before welcome.
class WelcomeWindowTest : public ::testing::Test {
protected:
    test::FakeShell shell;
    QTemporaryDir files;
    int newDocuments = 0;
    int quits = 0;
    WelcomeWindow welcome{shell, [] { return true; }, commands()};

    WelcomeWindowTest() { welcome.setClosingPause(1h); }

    // Only three commands are set. The rest stay empty, and the tests rely on that: without a New
    // Screenplay command there is no such button.
    ShellCommands commands()
    {
        ShellCommands commands;
        commands.newDocument = [this] { ++newDocuments; };
        commands.openDocument = [this] { shell.runOpenPanel(); };
        commands.quit = [this] { ++quits; };
        return commands;
    }

    QUrl recentFile(const QString& name) { return shell.addRecentFile(files.filePath(name)); }

    // view() is null while the window is not open, so a window that was never shown and a hidden
    // one both give false.
    bool shows() const { return welcome.view() && welcome.view()->isVisible(); }
    // Needs an open view. The result is null when there are no recent documents, since the list is
    // then not made at all.
    QListWidget* list() const { return welcome.view()->findChild<QListWidget*>(QStringLiteral("recentDocuments")); }

    // Insists that a pause is running, so a test cannot pass merely because none was started.
    // Setting it to zero also shortens the pause already running; once that has ended, the hour is
    // put back for the next one.
    void runThePause()
    {
        ASSERT_TRUE(welcome.isClosingPauseRunning());
        welcome.setClosingPause(0ms);
        ASSERT_TRUE(test::waitUntil([&] { return !welcome.isClosingPauseRunning(); }));
        welcome.setClosingPause(1h);
    }
};

TEST_F(WelcomeWindowTest, IsAFixedWindowWithItsTitleAndAVersionLineEvenWithoutVersion)
{
    const QString version = QCoreApplication::applicationVersion();
    // The version is shared by the whole process, so it is emptied only while the window is built
    // and put back before any check can end the test.
    QCoreApplication::setApplicationVersion(QString());
    welcome.show();
    QCoreApplication::setApplicationVersion(version);
    WelcomeView* view = welcome.view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Welcome to Brellonwick"));
    EXPECT_EQ(view->size(), QSize(641, 420));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    EXPECT_FALSE(view->windowFlags() & Qt::WindowMinimizeButtonHint);
    // With an empty version the label keeps its word and the space after it.
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("Version "));
}

TEST_F(WelcomeWindowTest, WithoutRecentDocumentsThatStillExistItSaysSo)
{
    // The URL goes straight into the list and its file is not created, so the window has an entry
    // to drop.
    shell.recent = {QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.md")))};
    welcome.show();
    const QLabel* none = welcome.view()->findChild<QLabel*>(QStringLiteral("noRecentDocuments"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), QStringLiteral("No Recent Documents"));
    EXPECT_FALSE(list());
}

TEST_F(WelcomeWindowTest, ReturnOpensTheSelectedDocumentAndARemovedOneGivesAnErrorAndDropsOut)
{
    const QUrl first = recentFile(QStringLiteral("First.md"));
    const QUrl second = recentFile(QStringLiteral("Second.textbundle"));
    welcome.show();
    ASSERT_TRUE(list());
    EXPECT_EQ(welcome.view()->recents(), (QList<QUrl>{first, second}));
    EXPECT_EQ(list()->currentRow(), 0);
    const auto titles = welcome.view()->findChildren<QLabel*>(QStringLiteral("title"));
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->toolTip(), QStringLiteral("First"));

    // The keys go where the window sends them, as a writer's do.
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.view()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The file goes away after the list was built, so its row is still there and selected when
    // Return is pressed. The failure has to show up on opening, as an error that names the file.
    QFile::remove(second.toLocalFile());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(shell.opened.isEmpty());
    ASSERT_EQ(shell.presented.size(), 1u);
    EXPECT_TRUE(shell.presented[0].message().contains(QStringLiteral("Second.textbundle")));

    welcome.view()->close();
    welcome.show();
    // The next show builds the list afresh, and the removed document is no longer in it. First.md
    // is then selected without any key press, so Return opens it.
    EXPECT_EQ(welcome.view()->recents(), QList<QUrl>{first});
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.view()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shell.opened, QList<QUrl>{first});
}

TEST_F(WelcomeWindowTest, TheSelectedRowsTextsTakeTheSelectionsTextColourInADarkPalette)
{
    recentFile(QStringLiteral("First.md"));
    recentFile(QStringLiteral("Second.md"));
    welcome.show();
    QPalette dark = welcome.view()->palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::PlaceholderText, QColor(0x8c, 0x8c, 0x8c));
    dark.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    // The palette changes while the window is already showing, so the rows must follow a change
    // and not only take their colours when built.
    welcome.view()->setPalette(dark);
    // Reads the colour that the label would draw its text with, through its own foreground role,
    // whichever role that is at the moment.
    const auto colour = [](const QLabel* label) { return label->palette().color(label->foregroundRole()); };
    const auto expectRows = [&](int selected) {
        const auto titles = welcome.view()->findChildren<QLabel*>(QStringLiteral("title"));
        const auto details = welcome.view()->findChildren<QLabel*>(QStringLiteral("detail"));
        ASSERT_EQ(details.size(), 2);
        for (int row = 0; row < 2; ++row) {
            const bool isSelected = row == selected;
            EXPECT_EQ(colour(titles[row]), dark.color(isSelected ? QPalette::HighlightedText : QPalette::Text));
            EXPECT_EQ(
                colour(details[row]), dark.color(isSelected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        }
    };
    expectRows(0);
    // Moving the selection tests both directions: row 1 must take on the highlighted colour and
    // row 0 must go back to its ordinary ones.
    list()->setCurrentRow(1);
    expectRows(1);
}

TEST_F(WelcomeWindowTest, WithoutRecentDocumentsTheKeysStartOnTheFirstButtonAndReturnPressesTheFocusedOne)
{
    welcome.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.view()));
    const auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(), QStringLiteral("New Document"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(newDocuments, 1);
    // With no New Screenplay button in between, one Tab leads from New Document to Open. Enter
    // must press that focused button and not the first one, so newDocuments stays at 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(shell.openPanels, 1);
    EXPECT_EQ(newDocuments, 1);
}

TEST_F(WelcomeWindowTest, ButtonsAndShortcutsRunTheirCommands)
{
    welcome.show();
    for (QPushButton* button : welcome.view()->findChildren<QPushButton*>()) {
        // The buttons are picked by their text, so other buttons in the window are not clicked.
        if (button->text() == QStringLiteral("New Document") || button->text() == QStringLiteral("Open…"))
            button->click();
    }
    EXPECT_EQ(newDocuments, 1);
    EXPECT_EQ(shell.openPanels, 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(welcome.view()));
    QTest::keyClick(welcome.view(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(welcome.view(), Qt::Key_Q, Qt::ControlModifier);
    // One from the button and one from Ctrl+N.
    EXPECT_EQ(newDocuments, 2);
    EXPECT_EQ(quits, 1);
    // Without a New Screenplay command the button is left out.
    for (const QPushButton* button : welcome.view()->findChildren<QPushButton*>())
        EXPECT_NE(button->text(), QStringLiteral("New Screenplay"));
}

TEST_F(WelcomeWindowTest, ClosingTheLastDocumentWindowShowsItAfterThePauseAndClosingOneOfTwoDoesNot)
{
    welcome.startWatching();
    QWidget* first = shell.openWindow(QUrl());
    QWidget* second = shell.openWindow(QUrl());
    shell.closeWindow(first);
    // Closing one of two windows starts the pause as well; it is at the end of the pause that the
    // remaining window keeps the welcome away.
    runThePause();
    EXPECT_FALSE(shows());

    shell.closeWindow(second);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows()) << "not before the pause ends";
    runThePause();
    EXPECT_TRUE(shows());
}

TEST_F(WelcomeWindowTest, ADocumentReplacingTheClosedOneWithinThePauseKeepsItAway)
{
    welcome.startWatching();
    // Opens a window and closes it at once, which starts the pause as the closing of the last
    // document. The next one opens before the pause has ended.
    shell.closeWindow(shell.openWindow(QUrl()));
    shell.openWindow(QUrl());
    runThePause();
    EXPECT_FALSE(shows());
}

TEST_F(WelcomeWindowTest, ClosingItNeverReopensItAndTheNextShowReadsTheRecentDocumentsAfresh)
{
    welcome.startWatching();
    welcome.show();
    EXPECT_FALSE(list());
    QSignalSpy closed(&welcome, &WelcomeWindow::closed);
    welcome.view()->close();
    // A deferred deletion normally waits for the event loop. Sending it here removes the closed
    // view now, so that view() can be checked for null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(welcome.view());
    // Only a document window's closing starts the pause that brings it back.
    EXPECT_FALSE(welcome.isClosingPauseRunning());

    recentFile(QStringLiteral("New.md"));
    welcome.show();
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->count(), 1);
}

TEST_F(WelcomeWindowTest, AQuitInProgressNeverShowsIt)
{
    welcome.startWatching();
    shell.openWindow(QUrl());
    // Set before the windows close, as in a real quit. The pause still starts, but its end must
    // not bring up the window, and neither may the direct show() below.
    welcome.setTerminating(true);
    shell.closeAllWithoutQuestions();
    runThePause();
    welcome.show();
    EXPECT_FALSE(welcome.view());
}

TEST_F(WelcomeWindowTest, ADocumentWindowBecomingActiveClosesItAndEndsAnAbandonedQuit)
{
    welcome.startWatching();
    QWidget* window = shell.openWindow(QUrl());
    welcome.show();
    ASSERT_TRUE(shows());
    welcome.setTerminating(true);
    // An active document window means that the writer is back at work, so the welcome closes and
    // the quit no longer counts as in progress. If that state stayed set, the welcome window could
    // not be shown again.
    shell.activate(window);
    EXPECT_FALSE(shows());
    EXPECT_FALSE(welcome.isTerminating());
}

} // namespace
} // namespace bw
