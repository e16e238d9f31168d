#include "editor/find/FindBar.h"
#include "EditorFixture.h"
#include "engine/DocumentEngine.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

struct FindFixture : test::EditorFixture {
    explicit FindFixture(const QString& text)
        : EditorFixture(text + QStringLiteral("\n\nThe end."))
    {
        // The caret away from the text searched, so its markup is hidden.
        select(this->text().size());
        coordinator().commands().showFindInterface();
    }

    FindBar& bar() const { return view().findBar(); }
    QLineEdit& field(const char* name) const { return *bar().findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QPushButton& button(const QString& title) const
    {
        for (QPushButton* button : bar().findChildren<QPushButton*>())
            if (button->text() == title)
                return *button;
        throw std::runtime_error("no button");
    }
    QCheckBox& box(const QString& title) const
    {
        for (QCheckBox* box : bar().findChildren<QCheckBox*>())
            if (box->text() == title)
                return *box;
        throw std::runtime_error("no check box");
    }
    void search(const QString& needle) const { QTest::keyClicks(&field("findField"), needle); }
    void replaceAllWith(const QString& replacement) const
    {
        field("replaceField").setText(replacement);
        button(QStringLiteral("All")).click();
    }
    QString selected() const
    {
        const TextRange selection = view().selectedRange();
        return text().mid(selection.location, selection.length);
    }
};

TEST(FindBar, TypingSelectsTheFirstMatchAndHighlightsAll)
{
    FindFixture fixture(QStringLiteral("A **bold** start, Bold again, and bold."));
    ASSERT_TRUE(fixture.bar().isVisible());
    fixture.select(0);
    fixture.search(QStringLiteral("bold"));
    const qsizetype first = fixture.text().indexOf(QStringLiteral("bold"));
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{first, 4}));
    ASSERT_EQ(fixture.bar().highlights().size(), 3u);
    EXPECT_EQ(fixture.bar().currentMatch(), (TextRange{first, 4}));

    const qsizetype second = fixture.text().indexOf(QStringLiteral("Bold"));
    const qsizetype third = fixture.text().lastIndexOf(QStringLiteral("bold"));
    QTest::keyClick(&fixture.field("findField"), Qt::Key_Return);
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{second, 4}));
    fixture.view().performFindAction(FindAction::nextMatch);
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{third, 4}));
    fixture.view().performFindAction(FindAction::nextMatch);
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{first, 4})) << "next wraps";
    QTest::keyClick(&fixture.field("findField"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{third, 4})) << "previous wraps";

    fixture.box(QStringLiteral("Match Case")).setChecked(true);
    EXPECT_EQ(fixture.bar().highlights().size(), 2u);
}

TEST(FindBar, ReplaceAllAcrossHiddenMarkupIsOneUndoStep)
{
    const QString original = QStringLiteral("Some **bold** text, then bold *text* and **bold** text.");
    FindFixture fixture(original);
    const QString before = fixture.text();
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.search(QStringLiteral("bold text"));
    EXPECT_EQ(fixture.bar().highlights().size(), 3u);
    fixture.replaceAllWith(QStringLiteral("plain"));
    // A span whose text the match takes goes with it, markers and all: none is left behind.
    EXPECT_EQ(fixture.text(), QStringLiteral("Some plain, then plain and plain.\n\nThe end."));
    // One undo gives back the whole text.
    fixture.view().undo();
    EXPECT_EQ(fixture.text(), before);
    // The highlights are found again in the restored text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.bar().highlights().size() == 3; }));
}

// A match that takes part of a span's text and part of the text beside it is left as it is:
// replacing it would strand the span's markers (a footnote's "^[", a bold's closing "**").
TEST(FindBar, ReplaceAllNeverStrandsASpansMarkers)
{
    FindFixture fixture(QStringLiteral("Their out^[her cafe work]. This is **bold t**he end, the rest."));
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.search(QStringLiteral("the"));
    EXPECT_EQ(fixture.bar().highlights().size(), 5u);
    fixture.replaceAllWith(QStringLiteral("THE"));
    EXPECT_EQ(
        fixture.text(), QStringLiteral("THEir out^[her cafe work]. This is **bold t**he end, THE rest.\n\nTHE end."));
}

// A long text opens styled on screen first and the rest in slices: what was found before the
// styling ended stands in the raw text, and must still select and replace what was found.
TEST(FindBar, MatchesFoundWhileALongTextIsStyledStayTrueAfterwards)
{
    QString original;
    for (int i = 0; i < 4000; ++i)
        original += QStringLiteral("Paragraph %1 with **bold** words.\n\n").arg(i);
    FindFixture fixture(original);
    // The test ends the styling itself.
    fixture.coordinator().restyling().setSliceInterval(24 * 3600 * 1000);
    const DocumentEngine& engine = fixture.coordinator().engine();
    ASSERT_FALSE(engine.isFullyStyled());
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.select(0);
    fixture.search(QStringLiteral("words"));
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{fixture.text().indexOf(QStringLiteral("words")), 5}));

    while (!engine.isFullyStyled())
        fixture.coordinator().restyling().styleSlice(1000);
    QTest::keyClick(&fixture.field("findField"), Qt::Key_Return);
    const qsizetype second = fixture.text().indexOf(QStringLiteral("words"), fixture.text().indexOf(u'\n'));
    EXPECT_EQ(fixture.view().selectedRange(), (TextRange{second, 5}));

    fixture.replaceAllWith(QStringLiteral("lines"));
    EXPECT_EQ(fixture.text(),
        QString(original).replace(QStringLiteral("words"), QStringLiteral("lines")) + QStringLiteral("\n\nThe end."));
}

// Counted while a long text was still being styled, the matches include those inside markup that
// is hidden once it has been: the count is taken again then, without the writer asking.
TEST(FindBar, TheCountFollowsTheStylingOfALongText)
{
    QString original;
    for (int i = 0; i < 4000; ++i)
        original += QStringLiteral("Paragraph %1 has [a link](https://example.com/words) and words.\n\n").arg(i);
    FindFixture fixture(original);
    fixture.coordinator().restyling().setSliceInterval(24 * 3600 * 1000);
    const DocumentEngine& engine = fixture.coordinator().engine();
    ASSERT_FALSE(engine.isFullyStyled());
    fixture.search(QStringLiteral("words"));
    const QLabel& count = *fixture.bar().findChild<QLabel*>(QStringLiteral("matchCount"));
    EXPECT_EQ(count.text(), QStringLiteral("8000 matches"));

    while (!engine.isFullyStyled())
        fixture.coordinator().restyling().styleSlice(1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return count.text() == QStringLiteral("4000 matches"); }))
        << count.text().toStdString();
}

// The cells of a table are drawn apart: a word that would run from one into the next is no
// match, and replacing never takes the pipes between them.
TEST(FindBar, ReplaceAllKeepsTableCellsApart)
{
    FindFixture fixture(QStringLiteral("| but | here |\n|---|---|\n| the | end |"));
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.search(QStringLiteral("the"));
    EXPECT_EQ(fixture.bar().highlights().size(), 2u);
    fixture.replaceAllWith(QStringLiteral("THE"));
    EXPECT_EQ(fixture.text(), QStringLiteral("| but | here |\n|---|---|\n| THE | end |\n\nTHE end."));
}

TEST(FindBar, ReplaceTakesTheSelectedMatchAndReplaceAndFindMovesOn)
{
    FindFixture fixture(QStringLiteral("one cat, two cat, three cat"));
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.select(0);
    fixture.search(QStringLiteral("cat"));
    fixture.field("replaceField").setText(QStringLiteral("dog"));
    fixture.button(QStringLiteral("Replace && Find")).click();
    EXPECT_TRUE(fixture.text().startsWith(QStringLiteral("one dog, two cat")));
    EXPECT_EQ(fixture.selected(), QStringLiteral("cat"));
    EXPECT_EQ(fixture.view().selectedRange().location, fixture.text().indexOf(QStringLiteral("cat")));

    // In the selection only: the last two.
    fixture.select(9, fixture.text().indexOf(QStringLiteral("The end")) - 9);
    fixture.view().performFindAction(FindAction::replaceAllInSelection);
    EXPECT_TRUE(fixture.text().startsWith(QStringLiteral("one dog, two dog, three dog")));
}

// A click on a button leaves the keyboard in the field the writer typed in: words typed next go
// there, not into the document, and Escape closes the bar.
TEST(FindBar, AClickedButtonLeavesTheKeyboardInTheBar)
{
    FindFixture fixture(QStringLiteral("a cat and a cat"));
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.search(QStringLiteral("cat"));
    QLineEdit& replacement = fixture.field("replaceField");
    replacement.setFocus();
    QTest::keyClicks(&replacement, QStringLiteral("dog"));
    QTest::mouseClick(&fixture.button(QStringLiteral("All")), Qt::LeftButton);
    ASSERT_EQ(fixture.text(), QStringLiteral("a dog and a dog\n\nThe end."));
    EXPECT_EQ(QApplication::focusWidget(), &replacement);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("s"));
    EXPECT_EQ(replacement.text(), QStringLiteral("dogs"));
    EXPECT_EQ(fixture.text(), QStringLiteral("a dog and a dog\n\nThe end."));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(fixture.bar().isVisible());
}

TEST(FindBar, TheFindBarOffersReplacing)
{
    FindFixture fixture(QStringLiteral("one cat, two cat"));
    QCheckBox* replacing = &fixture.box(QStringLiteral("Replace"));
    EXPECT_FALSE(fixture.field("replaceField").isVisible());
    replacing->click();
    ASSERT_TRUE(fixture.field("replaceField").isVisible());
    fixture.search(QStringLiteral("cat"));
    fixture.replaceAllWith(QStringLiteral("dog"));
    EXPECT_TRUE(fixture.text().startsWith(QStringLiteral("one dog, two dog")));
    replacing->click();
    EXPECT_FALSE(fixture.field("replaceField").isVisible());
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    EXPECT_TRUE(replacing->isChecked()) << "the box follows the bar";
}

// The bar lies inside the text view: a key its controls leave unused once went on to the text and
// typed over the selected match, and Tab there put a tab in its place instead of moving on.
TEST(FindBar, KeysPressedInTheBarStayOutOfTheText)
{
    FindFixture fixture(QStringLiteral("One the two."));
    fixture.box(QStringLiteral("Replace")).click();
    fixture.search(QStringLiteral("the"));
    ASSERT_EQ(fixture.selected(), QStringLiteral("the"));
    const QString before = fixture.text();
    QLineEdit& findField = fixture.field("findField");
    findField.setFocus();
    ASSERT_TRUE(findField.hasFocus());

    QWidget* reached = nullptr;
    for (int tab = 0; tab < 12 && reached != &fixture.field("replaceField"); ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget();
        ASSERT_TRUE(fixture.bar().isAncestorOf(reached)) << "Tab " << tab << " left the bar";
    }
    EXPECT_EQ(reached, &fixture.field("replaceField"));
    QTest::keyClick(reached, Qt::Key_Backtab);
    EXPECT_TRUE(fixture.bar().isAncestorOf(QApplication::focusWidget()));

    QCheckBox& matchCase = fixture.box(QStringLiteral("Match Case"));
    matchCase.setFocus();
    QTest::keyClicks(&matchCase, QStringLiteral("xy"));
    QTest::keyClick(&matchCase, Qt::Key_PageDown);
    EXPECT_EQ(fixture.text(), before);
    EXPECT_EQ(fixture.selected(), QStringLiteral("the"));
}

TEST(FindBar, NotEditableRefusesReplacementAndEscapeHides)
{
    FindFixture fixture(QStringLiteral("find me, find me"));
    fixture.view().setEditable(false);
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.search(QStringLiteral("find"));
    EXPECT_FALSE(fixture.bar().validates(FindAction::replaceAll));
    EXPECT_FALSE(fixture.button(QStringLiteral("Replace")).isEnabled());
    EXPECT_FALSE(fixture.box(QStringLiteral("Replace")).isEnabled());
    const QString before = fixture.text();
    fixture.view().performFindAction(FindAction::replaceAll);
    EXPECT_EQ(fixture.text(), before);

    QTest::keyClick(&fixture.field("findField"), Qt::Key_Escape);
    EXPECT_FALSE(fixture.bar().isVisible());
    EXPECT_TRUE(fixture.view().hasFocus());
}

TEST(FindBar, ShowFindInterfaceWithoutAWindow)
{
    test::EditorFixture fixture(QStringLiteral("text"));
    fixture.editor->hide();
    fixture.coordinator().commands().showFindInterface();
    EXPECT_FALSE(fixture.view().findBar().isHidden());
}

TEST(FindBar, UseSelectionForFind)
{
    FindFixture fixture(QStringLiteral("Look for **this** and this."));
    const qsizetype at = fixture.text().indexOf(QStringLiteral("**this**"));
    fixture.select(at, 8);
    fixture.view().performFindAction(FindAction::setSearchString);
    EXPECT_EQ(fixture.field("findField").text(), QStringLiteral("this"));
    EXPECT_EQ(fixture.bar().highlights().size(), 2u);
}

TEST(FindBar, PictureForReview)
{
    FindFixture fixture(QStringLiteral("# Finding\n\nThe **bold** word, another bold one, and *bold* once more.\n\n"
                                       "Nothing here.\n\nA last bold line."));
    fixture.view().performFindAction(FindAction::showReplaceInterface);
    fixture.view().setCaretBlinks(false);
    fixture.select(0);
    fixture.search(QStringLiteral("bold"));
    fixture.view().performFindAction(FindAction::nextMatch);
    QCoreApplication::processEvents();
    const QImage picture = fixture.editor->grab().toImage();
    ASSERT_TRUE(picture.save(test::outputPath(QStringLiteral("find-bar.png"))));
    // The bar sits above the text: the viewport starts below it.
    EXPECT_GE(fixture.view().viewport()->geometry().top(), fixture.bar().geometry().bottom());
}

} // namespace
} // namespace bw
