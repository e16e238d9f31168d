/*
 * Drives the quick-open panel against a fake shell and a temporary directory, checking what it
 * lists, how it filters and sizes itself, and which keys, clicks and window changes end it. A test
 * seeds the shell's recent documents, then usually goes through shown(), which asks OpenQuickly to
 * show and hands back the panel it made. From there the test acts on the search field or the list
 * and reads the outcome from the shell, where openPanels counts runs of the open dialog and opened
 * collects the documents opened. Use counting is read back from the usage data under the test
 * clock's day.
 */
#include "app/welcome/OpenQuickly.h"
#include "FakeShell.h"
#include "app/welcome/OpenQuicklyPanel.h"
#include "support/UsageTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace bw {
namespace {

// Declaration order matters here: usage is built from usageEnvironment, and openQuickly from shell
// and usage, so openQuickly comes last and is destroyed first.
class OpenQuicklyTest : public ::testing::Test {
protected:
    test::UsageTestEnvironment usageEnvironment;
    UsageData usage{usageEnvironment.environment()};
    test::FakeShell shell;
    QTemporaryDir files;
    OpenQuickly openQuickly{shell, usage};

    OpenQuicklyTest() { usage.start(); }

    QUrl recentFile(const QString& name) { return shell.addRecentFile(files.filePath(name)); }

    // Both lookups go through value(), so a day or a feature with no entry gives a default instead
    // of failing; that is how a test can expect 0 before anything was counted.
    int counted() const
    {
        return usage.days()
            .value(usage.dayKey(usageEnvironment.clock))
            .features.value(rawValue(UsageFeature::openQuickly));
    }

    // Returns null when OpenQuickly ran the open dialog instead of making a panel, so callers
    // assert the result before using it. The wait makes sure later key presses reach an active
    // window. It uses EXPECT because gtest's ASSERT macros work only in functions returning void.
    OpenQuicklyPanel* shown()
    {
        openQuickly.show();
        OpenQuicklyPanel* panel = openQuickly.panel();
        if (panel) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(panel));
        }
        return panel;
    }

    static void type(OpenQuicklyPanel* panel, const QString& query)
    {
        panel->searchField()->setText(query);
    }

    // A row without a URL is the Browse row. completeBaseName() drops only the last extension, so
    // "Chapter One.md" becomes "Chapter One".
    static QStringList titles(OpenQuicklyPanel* panel)
    {
        QStringList titles;
        for (const OpenQuicklyPanel::Row& row : panel->rows())
            titles.append(row ? QFileInfo(row->toLocalFile()).completeBaseName() : QStringLiteral("Browse"));
        return titles;
    }
};

TEST_F(OpenQuicklyTest, WithNoOtherRecentDocumentItRunsTheOpenDialogAndCountsNothing)
{
    // Neither entry may be offered: this one is the current document, and gone.md is put straight
    // into the list without going through recentFile(). With nothing left to choose from, no panel
    // appears.
    shell.current = recentFile(QStringLiteral("Current.md"));
    shell.recent.append(QUrl::fromLocalFile(files.filePath(QStringLiteral("gone.md"))));
    openQuickly.show();
    EXPECT_FALSE(openQuickly.panel());
    EXPECT_EQ(shell.openPanels, 1);
    EXPECT_EQ(counted(), 0);
}

TEST_F(OpenQuicklyTest, ListsTheOtherRecentDocumentsThenBrowseAndCountsOneUse)
{
    recentFile(QStringLiteral("Current.md"));
    // The same file as the recent entry but spelled with an extra "/./", so leaving out the
    // current document cannot rest on comparing the URLs as text.
    shell.current = QUrl::fromLocalFile(files.path() + QStringLiteral("/./Current.md"));
    recentFile(QStringLiteral("Chapter One.md"));
    recentFile(QStringLiteral("Pilot.fountain"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    EXPECT_EQ(titles(panel), (QStringList{"Chapter One", "Pilot", "Browse"}));
    EXPECT_EQ(panel->selectedRow(), 0);
    EXPECT_EQ(panel->width(), 560);
    // Three rows of 44 make 132, and the fixed 56 + 12 brings the panel to 200.
    EXPECT_EQ(panel->height(), 3 * 44 + 56 + 12);
    EXPECT_EQ(counted(), 1);
    EXPECT_TRUE(panel->searchField()->hasFocus());
}

TEST_F(OpenQuicklyTest, MatchingIgnoresCaseAndDiacriticsAndIncludesTheExtension)
{
    recentFile(QStringLiteral("Résumé.MD"));
    recentFile(QStringLiteral("notes.md"));
    recentFile(QStringLiteral("Pilot.fountain"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    // The queries run one after another on the same panel, so each must replace the result of the
    // one before; the empty query brings all three documents back after ".md" had hidden Pilot.
    // Surrounding spaces and tabs are ignored, and ".md" also finds "Résumé.MD".
    const std::pair<QString, QStringList> cases[] = {
        {"resume", {"Résumé", "Browse"}},
        {" \tRESUMÉ\t ", {"Résumé", "Browse"}},
        {".md", {"Résumé", "notes", "Browse"}},
        {"", {"Résumé", "notes", "Pilot", "Browse"}},
        {"zzz", {"Browse"}},
    };
    for (const auto& [query, expected] : cases) {
        SCOPED_TRACE(query.toStdString());
        type(panel, query);
        EXPECT_EQ(titles(panel), expected);
        EXPECT_EQ(panel->selectedRow(), 0);
        // Browse is part of expected, so "resume" gives 2 * 44 + 68 = 156 and "zzz", with Browse
        // alone, gives 112.
        EXPECT_EQ(panel->height(), int(expected.size()) * 44 + 68);
    }
}

TEST_F(OpenQuicklyTest, WithNoMatchReturnOnTheSelectedBrowseRowRunsTheOpenDialog)
{
    recentFile(QStringLiteral("notes.md"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    QTest::keyClicks(panel->searchField(), QStringLiteral("nothing like it"));
    // The list holds a single row without a URL, which is Browse, so Return has something to act
    // on even when no document matches.
    EXPECT_EQ(panel->rows(), QList<OpenQuicklyPanel::Row>{std::nullopt});
    QTest::keyClick(panel->searchField(), Qt::Key_Return);
    EXPECT_EQ(shell.openPanels, 1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(OpenQuicklyTest, ArrowsStopAtTheEndsAndReturnOpensTheSelectedDocument)
{
    recentFile(QStringLiteral("a.md"));
    const QUrl b = recentFile(QStringLiteral("b.md"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    QLineEdit* field = panel->searchField();
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(panel->selectedRow(), 0);
    // There are three rows, a, b and Browse, so two presses reach row 2 and the other two must
    // leave the selection there instead of wrapping round. The single Up that follows lands on row
    // 1, which is b.md.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(panel->selectedRow(), 2);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    // The document may open only once the event loop has run, so the test waits for it, whereas
    // the panel must be hidden straight after the key press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.opened.isEmpty(); }));
    EXPECT_EQ(shell.opened, QList<QUrl>{b});
}

TEST_F(OpenQuicklyTest, TwelveCandidatesMakeItEightRowsTallAndTheListScrolls)
{
    for (int i = 0; i < 12; ++i)
        recentFile(QStringLiteral("draft %1.md").arg(i));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->rows().size(), 13);
    // The twelve documents and Browse make 13 rows, which would need 13 * 44 + 68 = 640. The
    // height stops at eight rows, 420, and the rest is reached by scrolling.
    EXPECT_EQ(panel->height(), 8 * 44 + 56 + 12);
    EXPECT_GT(panel->table()->verticalScrollBar()->maximum(), 0);
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(panel->searchField(), Qt::Key_Down);
    EXPECT_EQ(panel->selectedRow(), 12);
    // Moving the selection to the last row must scroll the list too; otherwise the bottom of that
    // row would lie below the viewport.
    EXPECT_TRUE(panel->table()->visualItemRect(panel->table()->item(12)).bottom() < panel->table()->viewport()->height());
}

TEST_F(OpenQuicklyTest, CtrlOWhileThePanelShowsRunsTheOpenDialog)
{
    recentFile(QStringLiteral("a.md"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    QTest::keyClick(panel->searchField(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shell.openPanels, 1);
    EXPECT_FALSE(panel->isVisible());

    panel = shown();
    ASSERT_TRUE(panel);
    // Asking to show while the panel is already up counts as a second press of the shortcut: it
    // closes the panel and runs the dialog, here for the second time.
    openQuickly.show();
    EXPECT_EQ(shell.openPanels, 2);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(OpenQuicklyTest, AClickOpensItsRowAndEscapeClosesWithoutOpening)
{
    recentFile(QStringLiteral("a.md"));
    const QUrl b = recentFile(QStringLiteral("b.md"));
    OpenQuicklyPanel* panel = shown();
    ASSERT_TRUE(panel);
    QTest::keyClick(panel->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(shell.opened.isEmpty());

    panel = shown();
    ASSERT_TRUE(panel);
    QListWidget* table = panel->table();
    // Item views take mouse events on their viewport, and visualItemRect() is in viewport
    // coordinates, so the click must be sent there. Item 1 is b.md.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1)).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shell.opened.isEmpty(); }));
    EXPECT_EQ(shell.opened, QList<QUrl>{b});
}

TEST_F(OpenQuicklyTest, ActivatingAnotherWindowClosesItWithoutOpeningAnything)
{
    recentFile(QStringLiteral("a.md"));
    QWidget other;
    // The other window is shown before the panel, so the panel is the active one until
    // activateWindow() takes that away.
    other.show();
    // The panel deletes itself when it closes.
    const QPointer<OpenQuicklyPanel> panel = shown();
    ASSERT_TRUE(panel);
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // By now the panel may be hidden or already deleted, and the QPointer turns null in the second
    // case, so both count as closed.
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_TRUE(shell.opened.isEmpty());
    EXPECT_EQ(shell.openPanels, 0);
}

} // namespace
} // namespace bw
