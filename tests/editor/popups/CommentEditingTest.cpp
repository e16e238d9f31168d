/*
 * Drives comment editing from the opening of the popup to the text that lands in the document,
 * with a fake surface in place of the text view. A test writes its document as marked text, where
 * ‸ is the caret and ⟦ ⟧ enclose the selection, then opens the popup with editComment or a menu
 * item. Input goes in as key presses, or straight into the model followed by onCommit. Results are
 * read from the surface's text, selection, history and beeps, and from the usage names and author
 * the rig collects. popup() and model() dereference what editing holds, so a popup must be open
 * first.
 */
#include "editor/popups/CommentEditing.h"
#include "FakeSurface.h"
#include "analytics/UsageFeature.h"
#include "editor/popups/CommentEditor.h"
#include "editor/popups/CommentEditorModel.h"
#include "editor/popups/EntryView.h"
#include "support/TestOutput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The rig's clock gives 13:05 UTC and its zone lies 3600 seconds east, so new comments carry 14:05
// +0100.
const QString stamp = QStringLiteral("2025-03-07 14:05 +0100");

// The comment editing of an editor whose text view is a fake, at a fixed minute in a fixed zone,
// counting usage and keeping the author in memory.
struct CommentRig {
    // Passing std::nullopt as the name means the author isn't known yet, which makes the popup
    // show its name field.
    explicit CommentRig(const QString& marked, std::optional<QString> name = QStringLiteral("Ann"))
        : surface(marked)
        , author(std::move(name))
        , editing(surface,
              {[] { return QDateTime(QDate(2025, 3, 7), QTime(13, 5), Qt::UTC); }, QTimeZone(3600),
                  [this](UsageFeature feature) { counted << rawValue(feature); }, [this] { return author; },
                  [this](const QString& name) { author = name.trimmed(); }})
    {
    }

    CommentEditorModel& model() const { return *editing.model(); }
    CommentEditor& popup() const { return *editing.popup(); }
    void type(const QString& text) { QTest::keyClicks(popup().textField(), text); }
    void pressReturn() { QTest::keyClick(popup().textField(), Qt::Key_Return); }
    // The titles of the menu's items, "-" for a separator.
    QStringList menuItems(qsizetype index)
    {
        // Copy plays the part of an item the menu already holds, so the result shows whether the
        // comment items go in front of it, with a separator between.
        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        editing.addMenuItems(menu, index);
        QStringList titles;
        for (const QAction* item : menu.actions())
            titles << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return titles;
    }
    void chooseMenuItem(qsizetype index, const QString& title)
    {
        // The item is triggered while its menu still exists. A title that isn't in the menu
        // triggers nothing, so callers have to check the effect.
        QMenu menu;
        editing.addMenuItems(menu, index);
        for (QAction* item : menu.actions())
            if (item->text() == title)
                item->trigger();
    }

    test::FakeSurface surface;
    // Read by editing when it needs the author, and set, trimmed, when editing hands over a name.
    std::optional<QString> author;
    QStringList counted;
    // Declared last because it works on surface and its callbacks use author and counted: it is
    // built after them and destroyed before them.
    CommentEditing editing;
};

TEST(CommentEditorModelTest, CanCommitNeedsTextAndNameBeyondWhiteSpace)
{
    CommentEditorModel model({}, std::nullopt);
    EXPECT_TRUE(model.asksForName());
    QSignalSpy text(&model, &CommentEditorModel::textChanged);
    model.setText(QStringLiteral(" \n"));
    model.setName(QStringLiteral("Ann"));
    // The name is present here, so the blank text alone forbids the commit. At the end of the test
    // it is the other way round.
    EXPECT_FALSE(model.canCommit());
    model.setText(QStringLiteral("Yes"));
    EXPECT_TRUE(model.canCommit());
    model.setText(QStringLiteral("Yes"));
    // Three calls of setText give two signals: the empty text becomes white space, then Yes, and
    // the repeated Yes changes nothing.
    EXPECT_EQ(text.count(), 2);
    model.setName(QStringLiteral("\t"));
    EXPECT_FALSE(model.canCommit());
}

TEST(CommentEditingTest, NewCommentWrapsTheWordsAndCountsOnce)
{
    CommentRig rig(QStringLiteral("Read ⟦the words⟧ twice."));
    rig.editing.editComment();
    CommentEditor& popup = rig.popup();
    // A selection starts a new comment, so there is no thread to list or resolve, and the known
    // author makes a name field needless.
    EXPECT_EQ(popup.entryList(), nullptr);
    EXPECT_EQ(popup.nameField(), nullptr);
    EXPECT_EQ(popup.resolveButton(), nullptr);
    EXPECT_EQ(popup.confirmButton()->text(), QStringLiteral("Comment"));
    EXPECT_EQ(QApplication::focusWidget(), popup.textField());
    EXPECT_FALSE(popup.confirmButton()->isEnabled());
    rig.type(QStringLiteral("Check this."));
    EXPECT_TRUE(popup.confirmButton()->isEnabled());
    rig.pressReturn();
    // The words are wrapped in {== ==} and the comment follows directly, with the caret behind its
    // closer. The single history entry below means that one undo takes back both.
    EXPECT_EQ(rig.surface.written(),
        QStringLiteral("Read {==the words==}{>>Ann (") + stamp + QStringLiteral("): Check this.<<}‸ twice."));
    EXPECT_EQ(rig.counted, QStringList{QStringLiteral("comment")});
    EXPECT_EQ(rig.surface.history.size(), 1u);
}

TEST(CommentEditingTest, UnknownNameIsAskedForAndStored)
{
    CommentRig rig(QStringLiteral("Read ⟦words⟧."), std::nullopt);
    rig.editing.editComment();
    CommentEditor& popup = rig.popup();
    ASSERT_NE(popup.nameField(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), popup.nameField());
    rig.type(QStringLiteral("Fine."));
    EXPECT_FALSE(popup.confirmButton()->isEnabled());
    QTest::keyClicks(popup.nameField(), QStringLiteral("  "));
    EXPECT_FALSE(popup.confirmButton()->isEnabled());
    // Return in the name field commits too, but under the same condition as the button: with two
    // spaces as the name nothing is written, and the popup stays open for the next keys.
    QTest::keyClick(popup.nameField(), Qt::Key_Return);
    EXPECT_EQ(rig.surface.history.size(), 0u);
    QTest::keyClicks(popup.nameField(), QStringLiteral("Bo"));
    EXPECT_TRUE(popup.confirmButton()->isEnabled());
    QTest::keyClick(popup.nameField(), Qt::Key_Return);
    // The field now holds two spaces and Bo. The rig trims the name it stores, and the one written
    // into the document is trimmed as well.
    EXPECT_EQ(rig.author, QStringLiteral("Bo"));
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Read {==words==}{>>Bo (") + stamp + QStringLiteral("): Fine.<<}."));
}

TEST(CommentEditingTest, NameIsStoredEvenWhenTheCommitBeeps)
{
    CommentRig rig(QStringLiteral("Read ⟦words⟧."), std::nullopt);
    rig.editing.editComment();
    rig.model().setName(QStringLiteral("Bo"));
    rig.model().setText(QStringLiteral("Fine."));
    // Replacing the text takes the selected words away, so the commit is refused. The name must be
    // kept all the same, while usage isn't counted for a comment that was never written.
    rig.surface.load(QStringLiteral("‸Other."));
    rig.model().onCommit(rig.model());
    EXPECT_EQ(rig.author, QStringLiteral("Bo"));
    EXPECT_EQ(rig.surface.beeps, 1);
    EXPECT_TRUE(rig.counted.isEmpty());
}

// A thread of 95 characters: 11 for the marked words and 42 for each of the two entries.
const QString twoEntries = QStringLiteral("{==words==}{>>Ann (2025-03-07 14:00 +0100): First.<<}"
                                          "{>>Bo (2025-03-07 14:02 +0100): Second.<<}");

TEST(CommentEditingTest, ReplyListsTheThreadAndLandsAfterItsLastEntry)
{
    // left(5) cuts behind {==wo, which puts the caret inside the marked words, at 5 + 5 = 10.
    CommentRig rig(QStringLiteral("Some ") + twoEntries.left(5) + QStringLiteral("‸") + twoEntries.mid(5)
        + QStringLiteral(" end."));
    rig.editing.editComment();
    CommentEditor& popup = rig.popup();
    ASSERT_NE(popup.entryList(), nullptr);
    // The checks by index rely on the entry views being found in the order of the thread.
    const QList<EntryView*> entries = popup.entryList()->widget()->findChildren<EntryView*>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->authorLabel()->text(), QStringLiteral("Ann"));
    EXPECT_EQ(entries[1]->textLabel()->text(), QStringLiteral("Second."));
    ASSERT_NE(popup.resolveButton(), nullptr);
    EXPECT_EQ(popup.confirmButton()->text(), QStringLiteral("Reply"));
    // The popup is anchored to the words without their marks: the text before the thread takes 5
    // characters and {== takes 3, so the words start at 8.
    EXPECT_EQ(rig.surface.anchors.back(), (TextRange{8, 5}));

    rig.type(QStringLiteral("Done."));
    rig.pressReturn();
    const QString reply = QStringLiteral("{>>Ann (") + stamp + QStringLiteral("): Done.<<}");
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Some ") + twoEntries + reply + QStringLiteral(" end."));
    // The reply goes in at the end of the thread, behind the caret, so the caret stays at 10.
    EXPECT_EQ(rig.surface.selection(), (TextRange{10, 0}));
    EXPECT_EQ(rig.counted, QStringList{QStringLiteral("commentReply")});
}

TEST(CommentEditingTest, ReplyMovesACaretAfterTheThreadAndLeavesOneBefore)
{
    const QString reply = QStringLiteral("{>>Ann (") + stamp + QStringLiteral("): Ok.<<}");
    for (const bool after : {true, false}) {
        CommentRig rig(QStringLiteral("Some ") + twoEntries + QStringLiteral("‸ end."));
        rig.editing.editComment();
        const qsizetype threadEnd = 5 + twoEntries.size();
        // The thread ends at 5 + 95 = 100. A caret at 102 lies behind the insertion and has to
        // move by the reply's 39 characters to 141, while one at 2 stays where it is.
        const TextRange caret{after ? threadEnd + 2 : 2, 0};
        // The caret leaves the thread while the popup is open. The reply must still go to the
        // thread the popup was opened for.
        rig.surface.setSelection(caret);
        rig.model().setText(QStringLiteral("Ok."));
        rig.model().onCommit(rig.model());
        EXPECT_EQ(rig.surface.text(), QStringLiteral("Some ") + twoEntries + reply + QStringLiteral(" end."));
        EXPECT_EQ(rig.surface.selection().location, after ? caret.location + reply.size() : 2);
    }
}

TEST(CommentEditingTest, CommentTextIsWrittenOnOneLineWithItsCloserBroken)
{
    CommentRig rig(QStringLiteral("⟦Words⟧"));
    rig.editing.editComment();
    rig.type(QStringLiteral("One "));
    // Shift+Return breaks the line in the field instead of committing, hence the empty history.
    QTest::keyClick(rig.popup().textField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(rig.surface.history.size(), 0u);
    rig.type(QStringLiteral("  two <<} three"));
    // The model keeps the text as typed; the rewriting shows only in what is written to the
    // document.
    EXPECT_EQ(rig.model().text(), QStringLiteral("One \n  two <<} three"));
    rig.pressReturn();
    // The line break and the spaces around it become one space, which keeps the comment on one
    // line. An unbroken <<} would end the comment early, so a space goes in before its brace.
    EXPECT_EQ(
        rig.surface.text(), QStringLiteral("{==Words==}{>>Ann (") + stamp + QStringLiteral("): One two << } three<<}"));
}

TEST(CommentEditingTest, ResolveKeepsTheWordsOrTakesABareCommentsLineAndUndoBringsThemBack)
{
    // In the first case the marked words stay and the caret ends up behind them. The second
    // comment has no words and a line to itself, so the line goes with its break instead of
    // staying behind blank.
    const struct {
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {u"See {==th‸ese==}{>>Ann: Hm.<<} now.", u"See these‸ now."},
        {u"First line.\n{>>Ann: A note.<<}‸\nLast line.", u"First line.\n‸Last line."},
    };
    for (const auto& c : cases) {
        CommentRig rig(QString::fromUtf16(c.before));
        rig.editing.editComment();
        rig.popup().resolveButton()->click();
        EXPECT_EQ(rig.surface.written(), QString::fromUtf16(c.after));
        EXPECT_EQ(rig.counted, QStringList{QStringLiteral("commentResolve")});
        // Comparing written() and not just text() shows that undo restores the caret too.
        rig.surface.undo();
        EXPECT_EQ(rig.surface.written(), QString::fromUtf16(c.before));
    }
}

TEST(CommentEditingTest, CaretOutsideAnyThreadBeeps)
{
    // A caret touching the thread's end counts as on it, one right before its start doesn't.
    // Inside a code span the marks are plain text, so there is no thread to reply to. In the fifth
    // case the selection starts in the span and ends outside, where new marks would straddle the
    // closing backtick. The last selection lies wholly behind the span and gets a new comment.
    const struct {
        const char16_t* marked;
        bool opens;
    } cases[] = {
        {u"Plain ‸text.", false},
        {u"Text ‸{==w==}{>>Ann: c<<} more.", false},
        {u"Text {==w==}{>>Ann: c<<}‸ more.", true},
        {u"Code `{==w==}{>>Ann: c<<}‸` here.", false},
        {u"Code `{==w==}{>>A⟦nn: c<<}` he⟧re.", false},
        {u"Code `{==w==}{>>Ann: c<<}` ⟦here⟧.", true},
    };
    for (const auto& c : cases) {
        CommentRig rig(QString::fromUtf16(c.marked));
        rig.editing.editComment();
        EXPECT_EQ(rig.editing.popup() != nullptr, c.opens) << rig.surface.written().toStdString();
        EXPECT_EQ(rig.surface.beeps, c.opens ? 0 : 1) << rig.surface.written().toStdString();
    }
}

TEST(CommentEditingTest, BlankCommentBeepsAndChangesNothing)
{
    CommentRig rig(QStringLiteral("⟦Words⟧"));
    rig.editing.editComment();
    rig.model().setText(QStringLiteral("  "));
    // Calling onCommit directly goes around the disabled button and shows that the commit checks
    // the text itself.
    rig.model().onCommit(rig.model());
    EXPECT_EQ(rig.surface.beeps, 1);
    EXPECT_EQ(rig.surface.history.size(), 0u);
}

TEST(CommentEditingTest, NewCommentAppliesNothingWhenTheSelectedWordsChanged)
{
    CommentRig rig(QStringLiteral("Keep ⟦these⟧ words."));
    rig.editing.editComment();
    // Five characters still follow position 5, but they now read "other" instead of "these". A
    // check of the range alone would pass and wrap the wrong word.
    rig.surface.load(QStringLiteral("Keep other words.‸"));
    rig.model().setText(QStringLiteral("Why?"));
    rig.model().onCommit(rig.model());
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Keep other words."));
    EXPECT_EQ(rig.surface.beeps, 1);
    EXPECT_TRUE(rig.counted.isEmpty());
}

TEST(CommentEditingTest, ContextMenuOffersWhatTheClickedPlaceAllows)
{
    // Index 7 is the first letter of the marked word while the caret stands at 0, so the clicked
    // place decides, not the caret. In the second text the selection runs from 5 to 17: 8 lies in
    // it, 20 behind it. Index 10 in the last text falls inside a code span, where the marks don't
    // count.
    const struct {
        const char16_t* marked;
        qsizetype index;
        QStringList items;
    } cases[] = {
        {u"‸See {==this==}{>>Ann: Hm.<<} now.", 7,
            {QStringLiteral("Reply to Comment…"), QStringLiteral("Resolve Comment"), QStringLiteral("-"),
                QStringLiteral("Copy")}},
        {u"Some ⟦chosen words⟧ here.", 8,
            {QStringLiteral("Add Comment…"), QStringLiteral("-"), QStringLiteral("Copy")}},
        {u"Some ⟦chosen words⟧ here.", 20, {QStringLiteral("Copy")}},
        {u"Some ‸words here.", 3, {QStringLiteral("Copy")}},
        {u"‸Code `{==w==}{>>Ann: c<<}` here.", 10, {QStringLiteral("Copy")}},
    };
    for (const auto& c : cases) {
        CommentRig rig(QString::fromUtf16(c.marked));
        EXPECT_EQ(rig.menuItems(c.index), c.items) << rig.surface.written().toStdString();
        // A screenplay gets no comment items, even at places that offered them a moment before.
        rig.surface.screenplay = true;
        EXPECT_EQ(rig.menuItems(c.index), QStringList{QStringLiteral("Copy")});
    }
}

TEST(CommentEditingTest, MenuItemsActOnTheThreadTheirMenuFound)
{
    CommentRig rig(QStringLiteral("‸One {==a==}{>>Ann: x<<} two {==b==}{>>Bo: y<<}."));
    // Index 30 lies in the opening marks of the second thread. The caret is still at 0, so the
    // menu's index has to pick the thread.
    rig.chooseMenuItem(30, QStringLiteral("Resolve Comment"));
    EXPECT_EQ(rig.surface.text(), QStringLiteral("One {==a==}{>>Ann: x<<} two b."));

    rig.chooseMenuItem(6, QStringLiteral("Reply to Comment…"));
    ASSERT_NE(rig.editing.popup(), nullptr);
    // Choosing the reply moves the caret into the thread, to 8, right behind its one marked letter
    // at 7.
    EXPECT_EQ(rig.surface.selection(), (TextRange{8, 0}));
    EXPECT_EQ(rig.model().entries().size(), 1u);

    QMenu menu;
    rig.editing.addMenuItems(menu, 6);
    // The menu was built for the longer text, and its items are triggered when only 6 characters
    // are left. They must notice that their thread is gone and leave the new text alone.
    rig.surface.load(QStringLiteral("‸Short."));
    for (QAction* item : menu.actions())
        item->trigger();
    EXPECT_EQ(rig.surface.text(), QStringLiteral("Short."));
}

TEST(CommentEditingTest, ReplyFromTheMenuFindsABareComment)
{
    CommentRig rig(QStringLiteral("‸Text.\n{>>Ann: Note.<<}\nMore."));
    // Index 10 falls in the author's name of a comment without marked words. The reply has no
    // words to put the caret behind, yet must still find the thread.
    rig.chooseMenuItem(10, QStringLiteral("Reply to Comment…"));
    ASSERT_NE(rig.editing.popup(), nullptr);
    EXPECT_EQ(rig.model().entries().size(), 1u);
    EXPECT_EQ(rig.surface.beeps, 0);
}

TEST(CommentEditingTest, PopupKeysAndClosing)
{
    CommentRig rig(QStringLiteral("⟦Words⟧"));
    rig.editing.editComment();
    // A closed popup may be deleted or merely hidden. QPointer turns null when it is deleted, so
    // the checks below accept both.
    QPointer<CommentEditor> popup = rig.editing.popup();
    QTest::keyClick(rig.popup().textField(), Qt::Key_Escape);
    EXPECT_FALSE(popup && popup->isVisible());
    rig.editing.editComment();
    popup = rig.editing.popup();
    // The negative position lies beyond the popup's top left corner, so this is a click outside.
    QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(popup && popup->isVisible());
    rig.editing.editComment();
    QPointer<CommentEditor> first = rig.editing.popup();
    rig.editing.editComment();
    EXPECT_FALSE(first && first->isVisible());
    EXPECT_EQ(rig.surface.history.size(), 0u);
}

TEST(CommentEditingTest, CommentFieldGrowsFromThreeToEightLines)
{
    CommentRig rig(QStringLiteral("⟦Words⟧"));
    rig.editing.editComment();
    QPlainTextEdit* field = rig.popup().textField();
    const int least = field->height();
    // Five breaks make six lines, which still fit; ten more make sixteen, past the limit, so one
    // further break must leave the height alone. Comparing heights with each other keeps font
    // sizes out of the test.
    for (int line = 0; line < 5; ++line)
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    const int grown = field->height();
    for (int line = 0; line < 10; ++line)
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_GT(grown, least);
    EXPECT_GT(field->height(), grown);
    const int most = field->height();
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->height(), most);
}

TEST(CommentEditingTest, PictureOfTheEditorWithTwoEntriesAndTheNameField)
{
    CommentRig rig(QStringLiteral("Some ") + twoEntries + QStringLiteral("‸ end."), std::nullopt);
    rig.editing.editComment();
    // Only the saving is checked; the picture isn't compared with anything.
    EXPECT_TRUE(rig.popup().grab().save(test::outputPath(QStringLiteral("comment-editor-reply.png"))));
}

} // namespace
} // namespace bw
