/*
 * Drives the Format menu over a controller and a fake editor, and reads back what the user would
 * see and what the editor was asked to do. A test loads marked text into the fake host, refreshes
 * the controller so that the menu follows, then compares item titles or presses shortcuts. Effects
 * show up in three places: the usage names counted, the requests or text in the host, and the
 * screenplay actions asked of the fake editing object. These accumulate over a test, so the order
 * of key presses matters.
 */
#include "editor/format/FormatMenu.h"
#include "ControlledEditor.h"
#include "editor/coordinator/EditorController.h"
#include "platform/UserDefaults.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace bw {
namespace {

using test::FakeCommandHost;

// The shown items, a separator as "—", a disabled item in brackets and a checked one with "✓".
QStringList shown(const QMenu& menu)
{
    // Hidden items are left out, so positions in this list differ from positions in
    // menu.actions(). The tick goes outside the brackets, so an item that is both disabled and
    // checked reads "[Title] ✓".
    QStringList items;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            items << QStringLiteral("—");
            continue;
        }
        QString item = action->isEnabled() ? action->text() : QStringLiteral("[%1]").arg(action->text());
        if (action->isChecked())
            item += QStringLiteral(" ✓");
        items << item;
    }
    return items;
}

QStringList disabled(const QStringList& titles)
{
    // Separators keep their plain dash, matching shown(), which never puts them in brackets.
    QStringList items;
    for (const QString& title : titles)
        items << (title == QStringLiteral("—") ? title : QStringLiteral("[%1]").arg(title));
    return items;
}

const QStringList markdownTitles{"Title", "Heading", "Subheading", "Body", "Code", "—", "Bulleted List",
    "Numbered List", "Checklist", "Mark as Checked", "Block Quote", "—", "Bold", "Italic", "Strikethrough",
    "Highlight", "—", "Link", "Footnote", "Divider", "Media…", "—", "Comment…", "Resolve Comment"};

// A window with the menu in its menu bar, its controller over a fake editor.
struct MenuWindow : test::ControlledEditor {
    // In the marked text "‸" stands for the caret and "⟦…⟧" encloses the selection.
    explicit MenuWindow(const QString& marked, bool screenplay = false)
        : ControlledEditor(marked, screenplay)
    {
        menu = new FormatMenu(&controller, &window);
        window.menuBar()->addMenu(menu);
        window.show();
        window.activateWindow();
        // Shortcuts reach the menu's actions only while their window is active, so pressing keys
        // before this would do nothing. It is an EXPECT because fatal assertions can't be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void press(QKeyCombination keys) { QTest::keyClick(&window, keys.key(), keys.keyboardModifiers()); }

    // The controller belongs to the base, so this window is destroyed before it.
    QMainWindow window;
    FormatMenu* menu = nullptr;
};

TEST(FormatMenu, WithoutAControllerEveryMarkdownItemIsDisabled)
{
    FormatMenu menu(nullptr);
    EXPECT_EQ(menu.title(), QStringLiteral("Format"));
    EXPECT_EQ(shown(menu), disabled(markdownTitles));
}

TEST(FormatMenu, ShowsTheItemsOfTheDocumentsKind)
{
    MenuWindow w(u"INT. HOUSE - DAY\n\nJohn waits.‸\n"_qs, true);
    EXPECT_EQ(shown(*w.menu),
        (QStringList{"Scene Heading", "Action", "Character", "Parenthetical", "Dialogue", "Transition", "Centered",
            "—", "Bold", "Italic", "Underline", "—", "Note", "Section", "Synopsis", "Hide Text", "—", "Page Break",
            "Title Page"}));
    // Changing the kind is enough to swap the items, with no refresh in between: the list goes
    // from 19 screenplay entries to the 24 Markdown ones.
    w.controller.setScreenplay(false);
    EXPECT_EQ(shown(*w.menu).size(), markdownTitles.size());
    EXPECT_EQ(shown(*w.menu).first(), QStringLiteral("Title"));
}

TEST(FormatMenu, EnabledStatesTitlesAndMarksFollowTheController)
{
    MenuWindow w(u"plain‸"_qs);
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("[Mark as Checked]")));
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("[Comment…]")));

    // Loading changes the host's text alone; the refresh after it brings the menu up to date. The
    // caret is now in a task and in commented text, so the comment item turns into a reply and
    // both other items are enabled.
    w.host.load(u"- [ ] {==ta‸sk==}{>>Ann: x<<}"_qs);
    w.controller.refresh();
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("Mark as Checked")));
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("Reply to Comment…")));
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("Resolve Comment")));

    // A selection without a comment on it allows a new comment but leaves nothing to resolve.
    w.host.load(u"a ⟦word⟧"_qs);
    w.controller.refresh();
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("Comment…")));
    EXPECT_TRUE(shown(*w.menu).contains(QStringLiteral("[Resolve Comment]")));

    w.host.load(u"Title: A Play\n\nINT. HOUSE‸\n"_qs, true);
    // The fake reports these extras as active whatever the text holds, and they must be set before
    // the refresh that reads them. Section is not among them and so has no tick.
    w.editing->activeExtras = {ScreenplayExtra::note, ScreenplayExtra::hidden};
    w.controller.setScreenplay(true);
    w.controller.refresh();
    const QStringList items = shown(*w.menu);
    EXPECT_TRUE(items.contains(QStringLiteral("Note ✓")));
    EXPECT_TRUE(items.contains(QStringLiteral("Hide Text ✓")));
    EXPECT_TRUE(items.contains(QStringLiteral("Section")));
    EXPECT_TRUE(items.contains(QStringLiteral("[Title Page]")));

    // A marked toggle calls the action as an unmarked one does, and keeps following the controller.
    QAction* note = w.menu->actions().at(markdownTitles.size() + 12);
    // The index counts hidden items too: the 24 Markdown entries come first, and Note is at 12
    // among the screenplay ones, so at 36 in all. The assertion stops the test if another item has
    // moved there.
    ASSERT_EQ(note->text(), QStringLiteral("Note"));
    // Qt flips a checkable action when it is triggered, which would clear the tick. The fake still
    // lists the note as active, so the menu has to put the tick back.
    note->trigger();
    EXPECT_EQ(w.editing->asked, QStringList{"note"});
    EXPECT_TRUE(note->isChecked());
}

TEST(FormatMenu, ShortcutsRunTheirItems)
{
    MenuWindow w(u"some ⟦words⟧"_qs);
    w.press(Qt::CTRL | Qt::SHIFT | Qt::Key_B);
    EXPECT_EQ(w.counted, QStringList{"body"});
    w.press(Qt::CTRL | Qt::Key_B);
    // The keys act on one running document, so this follows the Body command above. By now the
    // selection has grown from "words" to the whole line, and the markers enclose both words.
    EXPECT_EQ(w.host.written(), u"**⟦some words⟧**"_qs);
    w.press(Qt::CTRL | Qt::Key_K);
    w.press(Qt::CTRL | Qt::SHIFT | Qt::Key_K);
    // Link is both counted and requested from the host, while the comment shortcut adds a request
    // but no count.
    EXPECT_EQ(w.counted, (QStringList{"body", "bold", "link"}));
    EXPECT_EQ(w.host.requests, (QStringList{"editLink", "editComment"}));

    w.press(Qt::CTRL | Qt::SHIFT | Qt::Key_7);
    EXPECT_EQ(w.counted.last(), QStringLiteral("bulleted"));
    w.press(Qt::CTRL | Qt::Key_Apostrophe);
    EXPECT_EQ(w.counted.last(), QStringLiteral("quote"));
}

TEST(FormatMenu, UnderlineAndMarkAsCheckedOnlyWhereTheyBelong)
{
    MenuWindow markdown(u"- ta‸sk"_qs);
    // Neither key may do anything here: a Markdown document has no Underline, and a plain bullet
    // has no box to check. Once the task is loaded and the controller refreshed, the second key
    // works.
    markdown.press(Qt::CTRL | Qt::Key_U);
    markdown.press(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
    EXPECT_TRUE(markdown.counted.isEmpty());
    markdown.host.load(u"- [ ] ta‸sk"_qs);
    markdown.controller.refresh();
    markdown.press(Qt::CTRL | Qt::SHIFT | Qt::Key_U);
    EXPECT_EQ(markdown.host.written(), u"- [x] ta‸sk"_qs);

    MenuWindow screenplay(u"INT. HOUSE - DAY\n\nJohn ⟦waits⟧.\n"_qs, true);
    screenplay.press(Qt::CTRL | Qt::Key_U);
    screenplay.press(Qt::CTRL | Qt::Key_Return);
    EXPECT_EQ(screenplay.editing->asked, (QStringList{"underline", "pageBreak"}));
}

TEST(FormatMenu, LinkAndMediaCountWithoutAnEditor)
{
    MenuWindow w(u"‸"_qs);
    // With the host detached the commands can't open anything, yet their use is still counted. The
    // counts arrive in menu order, Link before Media….
    w.controller.setHost(nullptr);
    for (QAction* action : w.menu->actions()) {
        if (action->text() == QStringLiteral("Link") || action->text() == QStringLiteral("Media…"))
            action->trigger();
    }
    EXPECT_EQ(w.counted, (QStringList{"link", "media"}));
    EXPECT_TRUE(w.host.requests.isEmpty());
}

TEST(FormatMenu, AGoneControllerLeavesTheItemsDisabled)
{
    QTemporaryDir folder;
    // The defaults live in a temporary folder, so the test neither reads nor changes the user's
    // own.
    UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    auto controller = std::make_unique<EditorController>([](UsageFeature) {}, &defaults);
    FormatMenu menu(controller.get());
    controller.reset();
    // Pending events are handled before the menu is read, so an update that was queued when the
    // controller went away has taken effect.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(menu), disabled(markdownTitles));
}

} // namespace
} // namespace bw
