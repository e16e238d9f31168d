#include "WindowTestSupport.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/AppDocumentWindows.h"
#include "app/updates/Updater.h"
#include "app/window/MenuWindowFactory.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace bw {
namespace {

class DocumentMenusTest : public ::testing::Test, public test::WindowFixture {
protected:
    DocumentMenusTest()
    {
        settings.draftsFolder = folder.filePath(QStringLiteral("Drafts"));
        settings.autosavePause = std::chrono::hours(1);
        settings.autosaveLatest = std::chrono::hours(1);
        factory.attach(controller, windows);
    }

    DocumentWindow& newWindow()
    {
        AppDocument* document = controller.newDocument();
        auto* window = qobject_cast<DocumentWindow*>(controller.windowOf(*document));
        EXPECT_NE(window, nullptr);
        focus(*window);
        return *window;
    }

    static QAction* item(DocumentWindow& window, const QString& menuTitle, const QString& title)
    {
        for (QAction* menuAction : window.menuBar()->actions()) {
            if (menuAction->text() != menuTitle || !menuAction->menu())
                continue;
            for (QAction* action : menuAction->menu()->actions()) {
                if (action->text() == title)
                    return action;
            }
        }
        return nullptr;
    }

    QTemporaryDir folder;
    DocumentSettings settings;
    UserDefaults updaterDefaults{folder.filePath(QStringLiteral("updates.json"))};
    Updater updater{Updater::Settings{.builtInFeed = {}, .currentVersion = QStringLiteral("1.0"),
        .defaults = &updaterDefaults, .isOffline = {}, .now = {}, .present = {}, .firstLook = std::chrono::milliseconds(0)}};
    int openQuicklyShown = 0;
    int settingsShown = 0;
    MenuWindowFactory factory{DocumentWindow::Services{stores.context(), usage},
        ShellCommands{.newDocument = [] {},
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

TEST_F(DocumentMenusTest, CtrlOOpensOpenQuicklyAndCtrlCommaTheSettings)
{
    DocumentWindow& window = newWindow();
    QAction* open = item(window, "File", "Open…");
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->shortcut().isEmpty());
    ASSERT_NE(item(window, "Edit", "Settings…"), nullptr);

    QTest::keyClick(&window.editorView().textView(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&window.editorView().textView(), Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(openQuicklyShown, 1);
    EXPECT_EQ(settingsShown, 1);
}

TEST_F(DocumentMenusTest, EndWritingSprintIsEnabledOnlyWhileASprintRuns)
{
    DocumentWindow& window = newWindow();
    QAction* endSprint = item(window, "File", "End Writing Sprint");
    ASSERT_NE(endSprint, nullptr);
    EXPECT_FALSE(endSprint->isEnabled());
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
    const std::unique_ptr<QMenu> menu = text.contextMenu(QPointF(1, 1));
    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << action->text();
    for (const char* title : {"Edit Link…", "Remove Link", "Copy as Plain Text", "Copy as HTML"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(title))) << title << " in " << titles.join(", ").toStdString();
}

TEST_F(DocumentMenusTest, HelpOffersAboutAndCheckForUpdates)
{
    DocumentWindow& window = newWindow();
    EXPECT_NE(item(window, "Help", "About Brellonwick"), nullptr);
    EXPECT_NE(item(window, "Help", "Check for Updates…"), nullptr);
}

} // namespace
} // namespace bw
