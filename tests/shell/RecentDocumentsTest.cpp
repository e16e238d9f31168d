/*
 * Checks the recent documents as the shell offers them and as they are kept in the settings.
 * RecentDocuments gets its entries from the document controller, filters out missing files and
 * hands opening and errors back to it; constructing a FakeDocumentController is enough for it to
 * be used. The shortcut test runs on a fake File menu. RecentDocumentList is tested on its own,
 * with a settings file that is opened twice.
 */
#include "shell/RecentDocuments.h"

#include "document/files/RecentDocumentList.h"
#include "platform/UserDefaults.h"
#include "shell/MainMenu.h"
#include "support/DocumentTestSupport.h"
#include "support/FakeDocumentController.h"

#include <QAction>

using namespace bw;
using bw::test::FakeDocumentController;
using bw::test::Folder;

TEST(RecentDocuments, ListsOnlyDocumentsThatStillExist)
{
    Folder folder;
    FakeDocumentController controller;
    const QUrl kept = folder.touch(QStringLiteral("Kept.md"));
    // Creating a file inside it makes the bundle a folder. The recent entry is that folder, which
    // must count as an existing document.
    folder.touch(QStringLiteral("Plan.textbundle/text.md"));
    const QUrl bundle = folder.url(QStringLiteral("Plan.textbundle"));
    // The result keeps this order and only leaves out Deleted.md, which was never created.
    controller.recent = {folder.url(QStringLiteral("Deleted.md")), bundle, kept};
    EXPECT_EQ(RecentDocuments::urls(), (QList<QUrl>{bundle, kept}));
}

TEST(RecentDocuments, OpensAndPresentsTheControllersError)
{
    FakeDocumentController controller;
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/nowhere/x.md"));
    RecentDocuments::open(url);
    EXPECT_TRUE(controller.presented.empty());
    controller.openError = FileError(FileError::Code::fileReadNoSuchFile, QStringLiteral("gone"));
    RecentDocuments::open(url);
    // The failed attempt is recorded too: the error comes from the controller, not from a check
    // made beforehand.
    EXPECT_EQ(controller.opened, (QList<QUrl>{url, url}));
    ASSERT_EQ(controller.presented.size(), 1u);
    EXPECT_EQ(controller.presented[0].code(), FileError::Code::fileReadNoSuchFile);
}

namespace {

// A File menu of plain actions, found by object name as the shell's menu bar finds them.
class FakeMainMenu final : public MainMenu {
public:
    QList<QAction*> fileMenu;

    QAction* fileMenuItem(const QString& objectName) const override
    {
        for (QAction* item : fileMenu) {
            if (item->objectName() == objectName)
                return item;
        }
        // The empty menu at the end of the shortcut test relies on this result.
        return nullptr;
    }
};

} // namespace

TEST(RecentDocuments, TakesControlOFromTheOpenItemOnly)
{
    // Only a shortcut that is exactly Ctrl+O is cleared. The last case is a sequence of two
    // strokes that merely begins with Ctrl+O, and it must stay.
    const struct {
        QKeySequence shortcut;
        QKeySequence expected;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence()},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_O), QKeyCombination(Qt::Key_O)),
            QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_O), QKeyCombination(Qt::Key_O))},
    };
    for (const auto& c : cases) {
        QAction other(QStringLiteral("New"));
        // This item has the same shortcut but no object name, which shows that the Open item is
        // found by name and not by its keys.
        other.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        QAction open(QStringLiteral("Open…"));
        open.setObjectName(RecentDocuments::openDocumentActionName);
        open.setShortcut(c.shortcut);
        FakeMainMenu menu;
        menu.fileMenu = {&other, &open};

        RecentDocuments::moveOpenShortcut(menu);
        // A second call must change nothing more.
        RecentDocuments::moveOpenShortcut(menu);
        EXPECT_EQ(open.shortcut(), c.expected) << c.shortcut.toString().toStdString();
        EXPECT_EQ(other.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    }
    // A menu without an Open item must be accepted.
    RecentDocuments::moveOpenShortcut(FakeMainMenu());
}

TEST(RecentDocumentList, KeepsTheMostRecentFirstAcrossRuns)
{
    Folder folder;
    const QString file = folder.path(QStringLiteral("settings.json"));
    // The list itself doesn't look for the files, unlike RecentDocuments::urls(), so these paths
    // need not exist.
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/docs/a.md"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/docs/b c.md"));
    const QUrl c = QUrl::fromLocalFile(QStringLiteral("/docs/c.md"));
    {
        UserDefaults defaults(file);
        RecentDocumentList list(defaults, 2);
        list.noteNewRecentDocument(a);
        list.noteNewRecentDocument(b);
        // Noting a again moves it to the front instead of adding it twice, so b, a becomes a, b.
        // The web address that follows is not a local file and is ignored.
        list.noteNewRecentDocument(a);
        list.noteNewRecentDocument(QUrl(QStringLiteral("https://example.com/x.md")));
        EXPECT_EQ(list.urls(), (QList<QUrl>{a, b}));
        // The limit is 2, so c pushes out b, now the oldest.
        list.noteNewRecentDocument(c);
        EXPECT_EQ(list.urls(), (QList<QUrl>{c, a}));
    }
    // The first store is gone by the end of the block above, so this one can get its entries only
    // from the file.
    UserDefaults reopened(file);
    RecentDocumentList list(reopened);
    EXPECT_EQ(list.urls(), (QList<QUrl>{c, a}));
    list.clear();
    EXPECT_TRUE(list.urls().isEmpty());
}
