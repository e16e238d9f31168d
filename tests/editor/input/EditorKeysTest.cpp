#include "EditorFixture.h"

#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::EditorFixture;

struct KeyCase {
    const char* name;
    QString text;
    bool screenplay;
    TextRange selection;
    Qt::Key key;
    QString after;
    TextRange selectionAfter;
};

// The editor's own rules behind its keys, each key one undo step that gives back the text and
// the selection it found.
TEST(EditorKeys, TheEditorsOwnRulesTakeTheKeysAndUndoInOneStep)
{
    const QString table = QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |");
    const KeyCase cases[] = {
        {"Return continues a list", QStringLiteral("- one"), false, {5, 0}, Qt::Key_Return,
            QStringLiteral("- one\n- "), {8, 0}},
        {"Return on an empty item ends the list", QStringLiteral("- one\n- "), false, {8, 0}, Qt::Key_Return,
            QStringLiteral("- one\n\n"), {7, 0}},
        {"Tab in a table selects the next cell", table, false, {3, 0}, Qt::Key_Tab, table, {6, 1}},
        {"Tab in the last cell adds a row", table, false, {27, 0}, Qt::Key_Tab, table + QStringLiteral("\n|  |  |"),
            {32, 0}},
        {"Tab on a second item nests it", QStringLiteral("- one\n- two"), false, {11, 0}, Qt::Key_Tab,
            QStringLiteral("- one\n  - two"), {13, 0}},
        {"Return after a scene heading leaves a blank line", QStringLiteral("INT. HOUSE - DAY"), true, {16, 0},
            Qt::Key_Return, QStringLiteral("INT. HOUSE - DAY\n\n"), {18, 0}},
        {"Return after a character cue starts the dialogue", QStringLiteral("INT. HOUSE - DAY\n\nMARY"), true,
            {22, 0}, Qt::Key_Return, QStringLiteral("INT. HOUSE - DAY\n\nMARY\n"), {23, 0}},
    };
    for (const KeyCase& c : cases) {
        EditorFixture f(c.text, c.screenplay, {}, EditorFixture::Rules::own);
        f.select(c.selection.location, c.selection.length);
        QTest::keyClick(&f.view(), c.key);
        EXPECT_EQ(f.text(), c.after) << c.name;
        EXPECT_EQ(f.view().selectedRange(), c.selectionAfter) << c.name;
        EXPECT_EQ(f.binding.bound.text(), f.text()) << c.name;
        if (c.after == c.text)
            continue;
        f.view().undo();
        EXPECT_EQ(f.text(), c.text) << c.name;
        EXPECT_EQ(f.view().selectedRange(), c.selection) << c.name;
        EXPECT_FALSE(f.view().canUndo()) << c.name;
    }
}

// A Return inside fenced code is the view's own: the paragraph rules see the code the styling found.
TEST(EditorKeys, ReturnInsideCodeIsAPlainNewline)
{
    EditorFixture f(QStringLiteral("```\nlet x\n```"), false, {}, EditorFixture::Rules::own);
    f.select(9);
    QTest::keyClick(&f.view(), Qt::Key_Return);
    EXPECT_EQ(f.text(), QStringLiteral("```\nlet x\n\n```"));
}

// A space typed after a bullet's box goes to the list rules, and so does the undo: one step.
TEST(EditorKeys, ASpaceAfterABoxCompletesItInOneStep)
{
    EditorFixture f(QStringLiteral("- []"), false, {}, EditorFixture::Rules::own);
    f.select(4);
    f.type(QStringLiteral(" "));
    EXPECT_EQ(f.text(), QStringLiteral("- [ ] "));
    f.view().undo();
    EXPECT_EQ(f.text(), QStringLiteral("- []"));
}

} // namespace
} // namespace bw
