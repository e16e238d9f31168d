/*
 * Runs link and comment editing through an editor's coordinator instead of a fake surface, which
 * covers popup placement, the coordinator's menu items and the view's own undo.
 */
#include "EditorFixture.h"
#include "editor/popups/CommentEditing.h"
#include "editor/popups/CommentEditor.h"
#include "editor/popups/LinkEditing.h"
#include "editor/popups/LinkEditor.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(CoordinatorEditorsTest, LinkPopupStandsUnderTheLinkAndCommitsOneUndoStep)
{
    test::EditorFixture editor(QStringLiteral("Intro [words](https://a.org) end."));
    editor.editor->resize(600, 400);
    editor.editor->show();
    editor.select(8);
    editor.coordinator().commands().editLink();
    LinkEditor* popup = editor.coordinator().linkEditing().popup();
    ASSERT_NE(popup, nullptr);
    // This is the whole viewport in screen coordinates. The document's single line stands at its
    // top, so a popup under that line starts within 120 pixels.
    const QRect line = editor.view().viewport()->rect().translated(editor.view().viewport()->mapToGlobal(QPoint()));
    EXPECT_GT(popup->geometry().top(), line.top());
    EXPECT_LT(popup->geometry().top(), line.top() + 120);

    popup->addressField()->selectAll();
    QTest::keyClicks(popup->addressField(), QStringLiteral("https://b.org"));
    QTest::keyClick(popup->addressField(), Qt::Key_Return);
    EXPECT_EQ(editor.text(), QStringLiteral("Intro [words](https://b.org) end."));
    // A single undo must bring back the old address.
    editor.view().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("Intro [words](https://a.org) end."));
}

TEST(CoordinatorEditorsTest, CommentItemsComeFromTheCoordinatorsEditing)
{
    test::EditorFixture editor(QStringLiteral("Some chosen words."));
    editor.editor->show();
    editor.select(5, 6);
    QMenu menu;
    editor.coordinator().commentEditing().addMenuItems(menu, 7);
    // The menu was empty, so these are the item for the selection, which spans 5 to 11 and
    // contains index 7, and a separator.
    ASSERT_EQ(menu.actions().size(), 2);
    menu.actions().front()->trigger();
    EXPECT_NE(editor.coordinator().commentEditing().popup(), nullptr);
}

} // namespace
} // namespace bw
