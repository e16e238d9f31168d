/*
 * Drives a real, focused text view through synthetic keys, mouse events and direct calls, then
 * checks its text, selection, scrolling and painting. A fake client is attached to the view: it
 * records the changes and commands it is asked about, and its floor makes the view refuse edits to
 * earlier text. Tests usually load a text, act, and compare character offsets, which count UTF-16
 * units. Mouse tests turn an offset into a viewport point through the caret's rectangle. A derived
 * fixture adds a taller view with completely laid-out text for the tests that measure geometry.
 */
#include "editor/view/MarkdownTextView.h"

#include "FakeClient.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "support/StandaloneEngine.h"
#include "support/TestOutput.h"

#include <QAccessible>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace bw {
namespace {

class MarkdownTextViewTest : public ::testing::Test {
protected:
    MarkdownTextViewTest()
    {
        view.setFrameShape(QFrame::NoFrame);
        view.resize(700, 500);
        view.setClient(&client);
        view.show();
        // The offscreen platform activates a window only when told to, and never for the
        // window manager's reasons.
        QApplication::setActiveWindow(&view);
        view.activateWindow();
        view.setFocus();
        // Kept in a flag because a fatal assertion cannot be used in a constructor; tests that
        // depend on focus assert it themselves.
        focused = QTest::qWaitForWindowActive(&view) && view.hasFocus();
    }

    // Replaces the whole text and leaves an empty selection at the caret offset, so the caret must
    // lie within the new text.
    void load(const QString& text, qsizetype caret = 0)
    {
        view.replaceAllText(text);
        view.setSelectedRange({caret, 0});
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&view, key, modifiers); }
    void type(const QString& text) { QTest::keyClicks(&view, text); }

    // The view's initializer uses this engine, so it has to be declared first.
    test::StandaloneEngine standalone;
    MarkdownTextView view{standalone.engine};
    test::FakeClient client;
    bool focused = false;
};

TEST_F(MarkdownTextViewTest, TypedWordsUndoAsOneStepUntilTheCaretMoves)
{
    type("hello world");
    EXPECT_EQ(view.text(), "hello world");
    view.undo();
    EXPECT_EQ(view.text(), "");

    type("hello");
    // The caret returns to where it was, yet the move alone must close the typing run. The next
    // undo therefore takes back only " world".
    view.setSelectedRange({0, 0});
    view.setSelectedRange({5, 0});
    type(" world");
    view.undo();
    EXPECT_EQ(view.text(), "hello");
    view.undo();
    EXPECT_EQ(view.text(), "");
    EXPECT_FALSE(view.undoAction()->isEnabled());
    EXPECT_TRUE(view.redoAction()->isEnabled());
}

TEST_F(MarkdownTextViewTest, ClickElsewhereEndsTheTypingRun)
{
    type("hello");
    // The caret's rectangle at offset 0 is in canvas coordinates and has to be converted before it
    // can serve as a click position in the viewport.
    const QPoint start = view.viewportRect(view.canvas().caretRect({0, false})).center().toPoint();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 0}));
    type(">");
    view.undo();
    EXPECT_EQ(view.text(), "hello");
}

TEST_F(MarkdownTextViewTest, RedoRestoresTextAndSelection)
{
    load("one two three", 4);
    // Selects "two", which typing replaces to give "one 2 three". Deleting the first three
    // characters then leaves " 2 three", so two separate steps are on the stack.
    view.setSelectedRange({4, 3});
    type("2");
    view.setSelectedRange({0, 3});
    press(Qt::Key_Delete);
    const QString text = view.text();
    const TextRange selection = view.selectedRange();
    view.undo();
    view.undo();
    EXPECT_EQ(view.text(), "one two three");
    // Undo brings back the selection that stood before the edit, not just a caret where the text
    // changed.
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 3}));
    view.redo();
    view.redo();
    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(view.selectedRange(), selection);
}

TEST_F(MarkdownTextViewTest, RefusedUndoLeavesTextAndStacksAsTheyWere)
{
    // A sprint: a line typed, Return, the next line; the floor then rises past the Return.
    type("abc");
    press(Qt::Key_Return);
    type("defgh");
    view.undo(); // "defgh" goes, lies after the floor that follows
    // The text is now "abc" and a Return, and the Return at offset 3 lies before this floor, so
    // the next undo would touch locked text.
    client.floor = 5;
    QSignalSpy beeps(&view, &MarkdownTextView::beeped);
    const QString text = view.text();

    view.undo(); // would remove the Return at 3
    EXPECT_EQ(view.text(), text);
    EXPECT_EQ(beeps.count(), 1);

    // The stacks still describe the text: redo and undo land where they should.
    client.floor = 0;
    // Had the refused undo consumed its step, this redo would not bring back "defgh". The three
    // undos that follow remove "defgh", the Return and "abc" in turn.
    view.redo();
    EXPECT_EQ(view.text(), "abc\ndefgh");
    view.undo();
    view.undo();
    view.undo();
    EXPECT_EQ(view.text(), "");
}

TEST_F(MarkdownTextViewTest, DragMoveIsOneChangeAndOneStep)
{
    load("alpha beta gamma");
    // The range of five characters from 6 is "beta " with its space. Moving it takes a removal and
    // an insertion, proposed to the client together as two replacements of one change.
    ASSERT_TRUE(view.dragMove({6, 5}, 0));
    EXPECT_EQ(view.text(), "beta alpha gamma");
    EXPECT_EQ(client.asked.back().kind, EditKind::dragMove);
    EXPECT_EQ(client.asked.back().replacements.size(), 2u);
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 5}));
    view.undo();
    EXPECT_EQ(view.text(), "alpha beta gamma");

    // Across the floor: refused whole, nothing doubled or lost.
    client.floor = 5;
    // Here the destination at 0 lies before the floor; in the next call the source does. Either is
    // enough to refuse the move. The third move, from 6 to the end at 16, stays clear of the floor
    // and goes through.
    EXPECT_FALSE(view.dragMove({11, 5}, 0));
    EXPECT_FALSE(view.dragMove({0, 5}, 16));
    EXPECT_EQ(view.text(), "alpha beta gamma");
    ASSERT_TRUE(view.dragMove({6, 5}, 16));
    EXPECT_EQ(view.text(), "alpha gammabeta ");
    view.undo();
    EXPECT_EQ(view.text(), "alpha beta gamma");
}

TEST_F(MarkdownTextViewTest, ArrowsNeverStopInsideComposedCharacters)
{
    // In UTF-16 units the accented e takes 2, the flag's two surrogate pairs take 4, the line
    // ending 2 and the x 1. The boundaries are therefore 0, 2, 6, 8 and 9.
    const QString text = QStringLiteral("e\u0301\U0001F1EB\U0001F1F7\r\nx");
    load(text);
    std::vector<qsizetype> stops{0};
    // Four presses reach the end; the fifth checks that the caret stays at 9.
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Right);
        stops.push_back(view.activePosition());
    }
    EXPECT_EQ(stops, (std::vector<qsizetype>{0, 2, 6, 8, 9, 9}));
    std::vector<qsizetype> back{view.activePosition()};
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Left);
        back.push_back(view.activePosition());
    }
    EXPECT_EQ(back, (std::vector<qsizetype>{9, 8, 6, 2, 0}));
    // A selection set inside a character snaps to its start.
    view.setSelectedRange({7, 0});
    // Offset 7 falls between the carriage return and the line feed, so the caret goes back to 6.
    EXPECT_EQ(view.activePosition(), 6);
}

TEST_F(MarkdownTextViewTest, BackspaceRemovesWholeCharactersAndCtrlBackspaceAWord)
{
    // "flag " is 5 units and the flag 4, which puts the caret at 9, just behind the flag. One
    // Backspace must remove all four units, as half a flag would leave a broken character.
    load(QStringLiteral("flag \U0001F1EB\U0001F1F7 naïve words"), 9);
    press(Qt::Key_Backspace);
    EXPECT_EQ(view.text(), QStringLiteral("flag  naïve words"));
    EXPECT_EQ(client.commands.back(), EditCommand::deleteBackward);
    view.setSelectedRange({view.text().size(), 0});
    press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(view.text(), QStringLiteral("flag  naïve "));
}

TEST_F(MarkdownTextViewTest, CommandKeysReachTheClientAndFallBackToTheViewsAction)
{
    ASSERT_TRUE(focused);
    load("a");
    view.setSelectedRange({1, 0});
    // The three keys give a line break, a tab and no text change, in that order. Focus must remain
    // as well, since Tab and Backtab would otherwise move it to another widget.
    press(Qt::Key_Return, Qt::ShiftModifier);
    press(Qt::Key_Tab);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(client.commands,
        (std::vector<EditCommand>{EditCommand::insertNewline, EditCommand::insertTab, EditCommand::insertBacktab}));
    EXPECT_EQ(view.text(), "a\n\t");
    EXPECT_TRUE(view.hasFocus());
}

TEST_F(MarkdownTextViewTest, ShiftArrowsExtendByCharacterWhileTheyRun)
{
    load("abc", 1);
    std::vector<bool> seen;
    // The callback samples the flag during the selection change. Once a key has been handled the
    // flag is false again, so reading it afterwards would miss it.
    client.onSelection = [&] { seen.push_back(view.isExtendingByCharacter()); };
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Left, Qt::ShiftModifier);
    press(Qt::Key_Right);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
    EXPECT_FALSE(view.isExtendingByCharacter());
}

TEST_F(MarkdownTextViewTest, EndOnAWrappedLineDrawsTheCaretThere)
{
    const QString paragraph = QStringLiteral("words that wrap ").repeated(30);
    load(paragraph);
    const TextLayout::LineFragment first = view.canvas().layout().lineFragment(0);
    // The paragraph must wrap, or End would go to the end of the text and the test would not meet
    // the ambiguous offset.
    ASSERT_LT(first.characters.max(), paragraph.size());
    press(Qt::Key_End);
    // The end of the first line and the start of the second share one offset. The true flag tells
    // the two apart and places the caret on the upper line.
    EXPECT_EQ(view.caret(), (TextCaret{first.characters.max(), true}));
    const QRectF caret = view.caretViewportRect();
    const QRectF firstLine = view.viewportRect(view.canvas().lineRect(0));
    EXPECT_TRUE(firstLine.contains(caret.center())) << "drawn at the end of the first line";
    EXPECT_GT(caret.left(), firstLine.center().x());
    press(Qt::Key_Home);
    EXPECT_EQ(view.activePosition(), 0);
}

TEST_F(MarkdownTextViewTest, EditingFloorRisesWithTheCaretAndNeverFalls)
{
    load("first");
    view.setSelectedRange({5, 0});
    view.setLocksEarlierParagraphs(true);
    // The caret stands in the first paragraph, so the floor begins at that paragraph's start and
    // not at the caret.
    EXPECT_EQ(view.editingFloor(), 0);
    press(Qt::Key_Return);
    type("second");
    // "first" and its Return take 6 units, so the second paragraph starts at 6.
    EXPECT_EQ(view.editingFloor(), 6);
    press(Qt::Key_Up);
    EXPECT_EQ(view.editingFloor(), 6);
    // Locking again while the caret is back in the first paragraph must not lower the floor; only
    // the explicit reset below does.
    view.setLocksEarlierParagraphs(true);
    EXPECT_EQ(view.editingFloor(), 6);
    view.resetEditingFloor();
    EXPECT_EQ(view.editingFloor(), 0);
    view.setLocksEarlierParagraphs(false);
    // Without the lock there is no floor at all, which differs from a floor at 0.
    EXPECT_EQ(view.editingFloor(), std::nullopt);
}

TEST_F(MarkdownTextViewTest, PromptGoesWithTheFirstCharacterAndComesBack)
{
    view.canvas().writingPrompt = "Write here";
    load("");
    EXPECT_TRUE(view.canvas().isPromptVisible());
    type("a");
    EXPECT_FALSE(view.canvas().isPromptVisible());
    // Deleting the only character empties the text again, and the prompt depends on that, not on
    // whether anything was ever typed.
    press(Qt::Key_Backspace);
    EXPECT_TRUE(view.canvas().isPromptVisible());
}

TEST_F(MarkdownTextViewTest, MovingAwayFromAPictureRepaintsTheTallCaret)
{
    ASSERT_TRUE(focused);
    load("before\n          \nafter", 17);
    // The ten spaces at 7 to 16 hold the picture's place. Offset 17 is the end of that range,
    // where the caret takes the picture's height.
    view.canvas().imagePlacements = {{{7, 10}, QUrl("file:///nonexistent/picture.png"), QSizeF(40, 50), false, 0}};
    view.setCaretBlinks(false);
    view.viewport()->repaint();
    // Taken before the caret moves, as this is the area that the move has to clear.
    const QRectF tall = *view.canvas().pictureCaretRect({17, 0}, 4);

    view.setSelectedRange({2, 0});
    const QRegion repaint = view.caretRepaintRegion();
    // The region must cover the old tall caret with a margin of two pixels on each side, or
    // remains of it would stay on screen. The new caret's area is checked further down.
    EXPECT_TRUE(repaint.contains(view.viewportRect(tall).adjusted(-2, -2, 2, 2).toAlignedRect()));
    const QRectF now = view.canvas().insertionPointRect({2, false}, {2, 0}, 1);
    EXPECT_DOUBLE_EQ(now.width(), 4);
    EXPECT_TRUE(repaint.contains(view.viewportRect(now).toAlignedRect()));
}

// Lightness apart, 0 to 255.
int lightnessApart(const QColor& a, const QColor& b)
{
    return std::abs(a.lightness() - b.lightness());
}

// Selected text keeps its own colours: the selection under it stays light enough for the text and
// the links to be read on it.
TEST_F(MarkdownTextViewTest, SelectedTextAndLinksStayReadable)
{
    ASSERT_TRUE(focused);
    load("Plain words and a [link](https://example.com) to read.");
    view.setSelectedRange({0, view.text().size()});
    const QImage picture = view.viewport()->grab().toImage();
    picture.save(test::outputPath("selected-text.png"));
    // Selection rectangles are relative to the text container, so they are shifted by its origin
    // and then converted to the viewport. Clipping to the picture keeps the pixel reads below
    // within bounds.
    const QRect line = view.viewportRect(view.canvas().layout().selectionRects({0, 5}).front().translated(
                                             view.canvas().textContainerOrigin()))
                           .toAlignedRect()
                           .intersected(picture.rect());
    ASSERT_FALSE(line.isEmpty());
    std::map<QRgb, int> counts;
    for (int y = line.top(); y <= line.bottom(); ++y)
        for (int x = line.left(); x <= line.right(); ++x)
            ++counts[picture.pixel(x, y)];
    // Glyphs cover less of the line than the colour behind them, so the most frequent pixel value
    // is taken as the selection colour.
    const QColor selection = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    const MarkdownTheme& theme = view.canvas().theme;
    // Rules out having measured the bare page, on which the contrast checks would pass without any
    // selection being drawn.
    EXPECT_NE(selection, theme.backgroundColor);
    EXPECT_GT(lightnessApart(theme.textColor, selection), 150);
    EXPECT_GT(lightnessApart(theme.linkColor, selection), 60);
}

TEST_F(MarkdownTextViewTest, ScrollLockIgnoresTheWheelAndHidesTheScrollBar)
{
    load(QStringLiteral("line\n").repeated(300));
    ASSERT_GT(view.verticalScrollBar()->maximum(), 100);
    const auto wheel = [&] {
        // A wheel delta of -120 is one notch downwards. The event goes straight to the viewport,
        // so the pointer's real position does not matter.
        QWheelEvent event(QPointF(50, 50), view.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    view.setScrollLocked(true);
    const int before = view.verticalScrollBar()->value();
    wheel();
    EXPECT_EQ(view.verticalScrollBar()->value(), before);
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
    press(Qt::Key_PageDown);
    EXPECT_GT(view.verticalScrollBar()->value(), before) << "keys still scroll";

    view.setScrollLocked(false);
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    // Read again because Page Down has moved the view since the first reading; comparing with the
    // older value would pass even if the wheel did nothing.
    const int unlocked = view.verticalScrollBar()->value();
    wheel();
    EXPECT_GT(view.verticalScrollBar()->value(), unlocked);
}

// Heights below the screen are estimates until laid out; a page down moves by the real page.
TEST_F(MarkdownTextViewTest, PageDownFromTheTopScrollsAboutAPage)
{
    QString text;
    // One short paragraph is followed by two long ones, so an average height fits neither kind and
    // the estimates are off.
    for (int i = 0; i < 200; ++i)
        text += (i % 3 == 0
                ? QStringLiteral("Short.\n\n")
                : QStringLiteral("A long paragraph that wraps over several lines of the column. ").repeated(6)
                    + QStringLiteral("\n\n"));
    load(text);
    press(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(view.verticalScrollBar()->value(), 0);
    press(Qt::Key_PageDown);
    const int page = view.viewport()->height();
    // The bounds are loose on purpose: for a page of 500 the view may move by anything between 250
    // and 750.
    EXPECT_GT(view.verticalScrollBar()->value(), page / 2) << "a page is " << page;
    EXPECT_LT(view.verticalScrollBar()->value(), page * 3 / 2) << "a page is " << page;
}

TEST_F(MarkdownTextViewTest, MouseSelectsByCharacterWordAndParagraph)
{
    load("first words here\nsecond paragraph\nthird");
    const auto point = [&](qsizetype position) {
        // The extra pixel puts the point just inside the character that follows the caret
        // position.
        return view.viewportRect(view.canvas().caretRect({position, false})).center().toPoint() + QPoint(1, 0);
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(8));
    EXPECT_EQ(view.selectedRange(), (TextRange{8, 0}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, point(20));
    // Shift keeps the anchor at 8 and moves the other end to 20, hence a length of 12.
    EXPECT_EQ(view.selectedRange(), (TextRange{8, 12}));

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(8));
    EXPECT_EQ(view.selectedRange(), (TextRange{6, 5}));
    // Dragging from a double-click extends by whole words.
    QTest::mouseMove(view.viewport(), point(19));
    // Built by hand so that the event states that the left button is held, which is what makes the
    // move a drag.
    QMouseEvent move(QEvent::MouseMove, point(19), view.viewport()->mapToGlobal(point(19)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // The word under the pointer, "second", covers 17 to 22. The selection grows from 6 to its end
    // at 23, a length of 17.
    EXPECT_EQ(view.selectedRange(), (TextRange{6, 17}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(19));

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(20));
    // A further press right after the double-click counts as the third click. It selects the
    // paragraph from 17 up to 34, its line break included.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(20));
    EXPECT_EQ(view.selectedRange(), (TextRange{17, 17}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, point(20));
}

TEST_F(MarkdownTextViewTest, ADoubleClickSelectsTheWordAloneAndADragAddsWhatItReaches)
{
    load("river map");
    // A point a fraction of the way across the character at the index.
    const auto across = [&](qsizetype index, qreal fraction) {
        // Interpolates between the caret positions on either side of the character, so both must
        // lie on the same line.
        const QPointF from = view.viewportRect(view.canvas().caretRect({index, false})).center();
        const QPointF to = view.viewportRect(view.canvas().caretRect({index + 1, false})).center();
        return (from + (to - from) * fraction).toPoint();
    };
    const auto dragTo = [&](QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, view.viewport()->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    };
    // Anywhere on the word, its last letter's trailing half too, and the pointer trembling there.
    for (const qreal fraction : {0.25, 0.75}) {
        const QPoint on = across(4, fraction);
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, on);
        EXPECT_EQ(view.selectedRange(), (TextRange{0, 5})) << fraction;
        dragTo(on);
        EXPECT_EQ(view.selectedRange(), (TextRange{0, 5})) << fraction;
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, on);
    }

    QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, across(2, 0.5));
    // The space at 5 is added by itself, giving length 6. Reaching the middle of "map" then takes
    // in that whole word, up to 9.
    dragTo(across(5, 0.75));
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 6}));
    dragTo(across(7, 0.5));
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 9}));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, across(7, 0.5));
}

// Held past the viewport's edge, a drag scrolls on its own and the selection follows, until the
// button is released.
TEST_F(MarkdownTextViewTest, ADragHeldBelowTheViewScrollsAndSelectsUntilReleased)
{
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("Line %1\n\n").arg(i);
    load(text);
    const QPoint start = view.viewportRect(view.canvas().caretRect({0, false})).center().toPoint();
    const QPoint below(start.x(), view.viewport()->height() + 30);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, below, view.viewport()->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    // Noted after the single move event. No further mouse event is sent, so any growth beyond this
    // must come from the view scrolling by itself.
    const qsizetype reached = view.selectedRange().max();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.selectedRange().max() > reached; }, 10000));
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    EXPECT_EQ(view.selectedRange().location, 0);

    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, below);
    const int scrolled = view.verticalScrollBar()->value();
    const TextRange selected = view.selectedRange();
    // Leaves time for a scroll step that the release failed to stop to show itself.
    QTest::qWait(200);
    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view.selectedRange(), selected);
}

TEST_F(MarkdownTextViewTest, WritingStartsWithEveryTypingKeyButNotWithMoves)
{
    QSignalSpy started(&view, &MarkdownTextView::writingStarted);
    type("ab");
    press(Qt::Key_Left);
    press(Qt::Key_Return);
    // The two letters and Return count once each; the Left key adds nothing.
    EXPECT_EQ(started.count(), 3);
}

// Uses a view 800 high with 60 of vertical padding, so that the tests can state positions as plain
// numbers.
class TextViewGeometryTest : public MarkdownTextViewTest {
protected:
    TextViewGeometryTest()
    {
        view.canvas().theme.verticalPadding = 60;
        view.resize(700, 800);
        QApplication::processEvents();
        // The padding and the size have to be in place before the inset is recomputed and the text
        // is laid out.
        view.updateMeasureInset();
        load(QStringLiteral("A line of the text.\n").repeated(300));
        // Real heights throughout: no line moves because an estimate above it became real.
        view.canvas().layout().ensureLayout();
    }

    qreal screenY(qsizetype position) const { return view.viewportRect(view.canvas().lineRect(position)).top(); }
    qsizetype lineStart(int line) const { return qsizetype(line) * 20; }
};

TEST_F(TextViewGeometryTest, TypewriterModeGivesHalfTheViewAboveAndEveryModeHalfBelow)
{
    ASSERT_EQ(view.viewport()->height(), 800);
    EXPECT_EQ(view.textContainerOrigin().y(), 60);
    EXPECT_EQ(view.canvas().bottomRoom(), 400);
    view.setTypewriterScrolling(true);
    EXPECT_EQ(view.textContainerOrigin().y(), 400);
    EXPECT_EQ(view.canvas().bottomRoom(), 400);
    // The 400 above and the 400 below make up the 800; the rest is the height of the text itself.
    EXPECT_DOUBLE_EQ(view.canvas().documentHeight(), 800 + view.canvas().layout().estimatedHeight());
}

TEST_F(TextViewGeometryTest, TypewriterModeCentresTheCaretAndLeavesWithoutAJump)
{
    view.setSelectedRange({lineStart(150), 0});
    view.setTypewriterScrolling(true);
    const QRectF caretLine = view.viewportRect(view.canvas().lineRect(lineStart(150)));
    // The line's centre should sit at half of the 800 high viewport.
    EXPECT_NEAR(caretLine.center().y(), 400, 1);

    // Picks the character near the viewport's top edge: the point goes from viewport to canvas,
    // then loses the container's origin to become a layout position.
    const qsizetype top = view.canvas().layout().caretPositionAt(view.canvasPoint({0, 5}) - view.textContainerOrigin());
    const qreal before = screenY(top);
    view.setTypewriterScrolling(false);
    // Leaving the mode reduces the space above the text from 400 to 60, so the scroll position has
    // to change along with it for this line to stay put.
    EXPECT_NEAR(screenY(top), before, 0.5);
}

TEST_F(TextViewGeometryTest, ScrollRangeToVisibleScrollsAsLittleAsItMust)
{
    view.setScrollY(1000);
    const qsizetype visible = view.canvas().layout().caretPositionAt(view.canvasPoint({0, 300}) - view.textContainerOrigin());
    view.scrollRangeToVisible({visible, 0});
    // The position is already in view, so nothing may move.
    EXPECT_EQ(view.scrollY(), 1000);

    const int below = 150;
    view.scrollRangeToVisible({lineStart(below), 0});
    const QRectF line = view.viewportRect(view.canvas().lineRect(lineStart(below)));
    // The line is brought in from below with a margin of one line height, at most 60, and must
    // come to rest exactly that far above the bottom edge.
    const qreal margin = std::min<qreal>(60, line.height());
    EXPECT_NEAR(line.bottom() + margin, view.viewport()->height(), 1);

    view.scrollToTopOfText();
    EXPECT_EQ(view.scrollY(), 0);
    EXPECT_NEAR(screenY(0), 60, 0.5);
}

TEST_F(TextViewGeometryTest, ColumnWidthReportsOnlyRealChanges)
{
    // Setting up the fixture may already have reported changes, so counting starts afresh here.
    client.columnWidthChanges = 0;
    view.resize(700, 600);
    QApplication::processEvents();
    view.updateMeasureInset();
    EXPECT_EQ(client.columnWidthChanges, 0) << "a change of height leaves the column";
    // Being 100 narrower than the theme's content width forces the column to shrink, which must be
    // reported exactly once.
    const qreal narrow = view.canvas().theme.contentWidth() - 100;
    view.resize(int(narrow), 600);
    QApplication::processEvents();
    EXPECT_EQ(client.columnWidthChanges, 1);
    // In a narrow view the column is what remains after the minimum padding and the line fragment
    // padding are taken off both sides.
    EXPECT_NEAR(view.columnWidth(), view.viewport()->width() - 2 * view.canvas().theme.minimumHorizontalPadding
            - 2 * view.canvas().layout().lineFragmentPadding(), 0.5);
}

} // namespace
} // namespace bw
