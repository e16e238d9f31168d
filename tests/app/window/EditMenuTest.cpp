#include "AppTestSupport.h"
#include "WindowTestSupport.h"
#include "app/window/DocumentMenus.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace bw {
namespace {

class EditMenuTest : public ::testing::Test, public test::WindowFixture {
public:
    DocumentWindow& openWithMenus(const QString& text)
    {
        DocumentWindow& window = openShown(text);
        new DocumentMenus(window, *documents.back(), harness.start(), ShellCommands{});
        return window;
    }

    static QMenu* menu(const DocumentWindow& window, const QString& title)
    {
        for (QAction* action : window.menuBar()->actions()) {
            if (action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    static QAction* item(const QMenu& menu, const QString& title)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == title)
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
    for (const QAction* action : edit->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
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
    view.nextProofreadingIssue = [&asked](qsizetype) {
        ++asked;
        MarkdownTextView::ProofreadingIssue issue;
        issue.range = {4, 4};
        return std::optional(issue);
    };
    QTest::keyClick(window.windowHandle(), Qt::Key_Semicolon, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);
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
    window.setWritingHelp(false);
    EXPECT_FALSE(writingHelp->isChecked());
    EXPECT_EQ(counted(UsageFeature::writingHelpToggle), 1);
}

} // namespace
} // namespace bw
