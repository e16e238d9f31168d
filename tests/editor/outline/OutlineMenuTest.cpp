/*
 * Checks the outline menu built from a document's headings and the scrolling that follows when one
 * is chosen. The menu tests read labels, indents, fonts and icons off the actions, either through
 * the editor fixture or from entries handed straight to OutlineMenu. The scroll tests go to a
 * heading, wait for the animation to go away and measure where the heading came to rest, or ask
 * HeadingScroll for its target directly.
 */
#include "EditorFixture.h"
#include "editor/outline/HeadingScroll.h"
#include "editor/outline/OutlineMenu.h"
#include "layout/TextLayout.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Twelve sections of four paragraphs leave plenty to scroll below a middle heading, while the last
// heading has only one short line after it.
QString longDocument(const QString& lastHeading)
{
    QString text;
    for (int section = 0; section < 12; ++section) {
        text += QStringLiteral("## Section %1\n\n").arg(section);
        for (int paragraph = 0; paragraph < 4; ++paragraph)
            text += QStringLiteral("Some words to fill the page with lines of text, paragraph %1.\n\n").arg(paragraph);
    }
    return text + lastHeading + QStringLiteral("\n\nThe end.");
}

// Returns the first menu found under the view, or null when showing the outline opened none.
QMenu* openOutline(test::EditorFixture& fixture)
{
    fixture.coordinator().commands().showOutline();
    return fixture.view().findChild<QMenu*>();
}

// Where the heading's cap top stands below the top of the visible content, measured from the
// laid-out line and the heading's own font.
qreal capTopBelowVisibleTop(const MarkdownTextView& view, qsizetype heading, qsizetype visibleCharacter)
{
    const TextLayout& layout = view.canvas().layout();
    // The font is read at a character that is shown, because the heading's leading marks may be
    // laid out in another one. Callers pass the heading's start plus 3, just past "## ".
    const QFont font = *layout.text()->attributesAt(visibleCharacter).font;
    const qreal capTop = layout.lineFragment(heading).baseline - QFontMetricsF(font).capHeight();
    // The container's origin takes the cap top from layout to content coordinates; taking off the
    // scroll position and the top inset then makes it relative to what can be seen.
    return view.textContainerOrigin().y() + capTop - view.scrollY() - view.topContentInset();
}

TEST(OutlineMenu, MarkdownEntriesJumpToTheEndOfTheHeadingLine)
{
    test::EditorFixture fixture(QStringLiteral("## Start\n\ntext\n\n### Tom & Jerry\n\n## Next\n"));
    QStringList counted;
    // Set before the menu opens, so the list covers both the opening and the choice, which
    // together must count once.
    fixture.coordinator().countUsage = [&](UsageFeature feature) { counted << rawValue(feature); };
    ASSERT_TRUE(fixture.coordinator().commands().hasHeadings());
    QMenu* menu = openOutline(fixture);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    const QString step(OutlineMenu::spacesPerLevel, QLatin1Char(' '));
    EXPECT_EQ(items[0]->text(), QStringLiteral("Start"));
    // A single ampersand in an action's text marks a shortcut letter, so a literal one has to be
    // doubled.
    EXPECT_EQ(items[1]->text(), step + QStringLiteral("Tom && Jerry"));
    // Indents count from the shallowest heading here: level 2 gives 0 and level 3 gives 1.
    EXPECT_EQ(items[1]->property("indentLevel").toInt(), 1);
    EXPECT_EQ(items[2]->property("indentLevel").toInt(), 0);
    EXPECT_FALSE(items[0]->font().bold());
    EXPECT_TRUE(items[1]->icon().isNull());

    items[1]->trigger();
    EXPECT_EQ(counted, QStringList{"outline"});
    // The heading starts at 16 and is 15 characters long, so the caret lands at 31, before the
    // line break, with nothing selected.
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{31, 0}));
    EXPECT_EQ(fixture.text().mid(16, 15), QStringLiteral("### Tom & Jerry"));
}

TEST(OutlineMenu, ScreenplayEntriesAreBoldSectionsAndNotesWithIcons)
{
    const QString text = QStringLiteral("# Act One\n\nINT. HOUSE - DAY\n\nShe waits. [[check the light]]\n");
    test::EditorFixture fixture(text, true);
    QMenu* menu = openOutline(fixture);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_TRUE(items[0]->font().bold());
    EXPECT_FALSE(items[1]->font().bold());
    EXPECT_EQ(items[1]->property("indentLevel").toInt(), 1);
    EXPECT_EQ(items[2]->property("indentLevel").toInt(), 2);
    EXPECT_FALSE(items[2]->icon().isNull());
    EXPECT_EQ(items[2]->iconText(), QStringLiteral("Note"));
    // The action carries the note's position in the text, at its opening brackets.
    EXPECT_EQ(items[2]->data().toLongLong(), text.indexOf(QStringLiteral("[[")));
}

TEST(OutlineMenu, StrayNoteOpenerShowsTheButtonButOpensNothing)
{
    // An opener with no closing brackets is enough for hasHeadings, but it yields no entry, so no
    // menu appears.
    test::EditorFixture fixture(QStringLiteral("Action [[ and nothing\n"), true);
    EXPECT_TRUE(fixture.coordinator().commands().hasHeadings());
    EXPECT_EQ(openOutline(fixture), nullptr);
}

TEST(OutlineMenu, IndentsStopAtFifteen)
{
    // The levels lie 38 apart. The shallower entry gets indent 0 and the deeper one is held at
    // deepestIndent.
    std::vector<DocumentOutline::Heading> entries{{DocumentOutline::Heading::Kind::note, 2, "a", {0, 1}},
        {DocumentOutline::Heading::Kind::note, 40, "b", {1, 1}}};
    // Made without a parent, so the test has to own the menu.
    std::unique_ptr<QMenu> menu(OutlineMenu::make(entries, nullptr));
    EXPECT_EQ(menu->actions()[0]->property("indentLevel").toInt(), 0);
    EXPECT_EQ(menu->actions()[1]->property("indentLevel").toInt(), OutlineMenu::deepestIndent);
}

// A long document's thousands of headings stay in one column on the screen, which scrolls, rather
// than spreading over columns past the screen's edge out of the pointer's reach.
TEST(OutlineMenu, ThousandsOfHeadingsScrollInOneColumnOnTheScreen)
{
    std::vector<DocumentOutline::Heading> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back({DocumentOutline::Heading::Kind::heading, 2, QStringLiteral("Heading %1").arg(i), {i, 1}});
    std::unique_ptr<QMenu> menu(OutlineMenu::make(entries, nullptr));
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    const QRect screen = menu->screen()->availableGeometry();
    EXPECT_LE(menu->height(), screen.height());
    // A second column, let alone many, would widen the menu, so the width tells one column from
    // several.
    EXPECT_LT(menu->width(), screen.width() / 2);
}

TEST(HeadingScroll, CapTopComesToRestBelowTheVisibleTop)
{
    test::EditorFixture fixture(longDocument(QStringLiteral("## Last")));
    MarkdownTextView& view = fixture.view();
    const qsizetype heading = fixture.text().indexOf(QStringLiteral("## Section 6"));
    fixture.coordinator().commands().goToHeading(heading);
    // "## Section 6" has 12 characters, so the caret stands at the end of its line.
    EXPECT_EQ(view.selectedRange(), (TextRange{heading + 12, 0}));
    // The scroll is animated, and the position is final only once the animation object is gone
    // from the view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<QVariantAnimation*>() == nullptr; }));
    EXPECT_NEAR(capTopBelowVisibleTop(view, heading, heading + 3), HeadingScroll::gapAboveHeading, 1.0);

    // The last heading cannot come up that far: the scroll stops at the document's end.
    const qsizetype last = fixture.text().indexOf(QStringLiteral("## Last"));
    fixture.coordinator().commands().goToHeading(last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.findChild<QVariantAnimation*>() == nullptr; }));
    EXPECT_NEAR(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum(), 1);
    // The margin of 10 exceeds the tolerance used above, so the heading clearly rests lower than
    // the usual gap.
    EXPECT_GT(capTopBelowVisibleTop(view, last, last + 3), HeadingScroll::gapAboveHeading + 10);
}

TEST(HeadingScroll, TargetIsClampedToTheDocument)
{
    test::EditorFixture fixture(longDocument(QStringLiteral("## Last")));
    const TextLayout& layout = fixture.view().canvas().layout();
    const qsizetype first = 0;
    // The second number is the top inset, the third the visible height and the fourth the
    // document's height, as the two expected results show.
    const HeadingScroll::View view{10, 30, 400, 5000};
    // The first heading cannot be moved down to leave the full gap, so the target stops at the
    // top, which is minus the inset of 30.
    EXPECT_EQ(HeadingScroll::target(layout, {first, 10}, view), -30.0);
    const qsizetype last = fixture.text().indexOf(QStringLiteral("## Last"));
    // At the other end the target stops where the document's last 400 units fill the view.
    EXPECT_EQ(HeadingScroll::target(layout, {last, 7}, {10, 30, 400, layout.height()}), layout.height() - 400);
    // Only hidden characters or none: nothing to measure.
    EXPECT_EQ(HeadingScroll::target(layout, {last, 0}, view), std::nullopt);
}

} // namespace
} // namespace bw
