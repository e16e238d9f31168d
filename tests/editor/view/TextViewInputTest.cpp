/*
 * Sends input-method events, key events and accessibility calls to a Markdown text view and checks
 * the stored text, the selection, the undo state, the rectangles it reports and, in one test, the
 * pixels it paints. A fresh window, view and fake client are built for every test, which then sets
 * the text and usually the caret before it acts. Edits that pass through the client land in its
 * list of asked changes, with their kind and replacements, so the tests can tell a composition
 * still in progress from a real change. Event recording for accessibility goes through a
 * file-level pointer that has to be set before the handler runs and cleared before the recorded
 * list goes.
 */
#include "editor/view/MarkdownTextView.h"

#include "FakeClient.h"
#include "layout/TextLayout.h"
#include "support/RequiredTools.h"
#include "support/StandaloneEngine.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The view in a window beside a second focusable widget, with the input-method and accessibility
// paths driven the way the platform drives them.
class TextViewInputTest : public ::testing::Test {
protected:
    // Focus is only recorded here, not demanded: a constructor cannot hold a fatal assertion, and
    // most tests send events straight to the view. Those that depend on real focus assert the flag
    // first.
    TextViewInputTest()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new MarkdownTextView(standalone.engine);
        view->setFrameShape(QFrame::NoFrame);
        other = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(other);
        view->setClient(&client);
        // With a steady caret, a grab of the view does not depend on the moment it is taken.
        view->setCaretBlinks(false);
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        view->setFocus();
        focused = QTest::qWaitForWindowActive(&window) && view->hasFocus();
    }

    // Sends the whole composition each time, as a new preedit replaces the one before. The cursor
    // offset counts from the start of the preedit, and the attribute's length of 1 makes that
    // cursor visible; 0 would hide it.
    void preedit(const QString& text, int cursor)
    {
        QInputMethodEvent event(text, {{QInputMethodEvent::Cursor, cursor, 1, QVariant()}});
        QApplication::sendEvent(view, &event);
    }
    // The event carries an empty preedit along with the commit string, so one event both ends the
    // composition and inserts the text. The replaced range is relative to the caret; with the
    // defaults nothing is removed.
    void commit(const QString& text, int replaceFrom = 0, int replaceLength = 0)
    {
        QInputMethodEvent event;
        event.setCommitString(text, replaceFrom, replaceLength);
        QApplication::sendEvent(view, &event);
    }

    // Outlives the window, which deletes the view.
    test::StandaloneEngine standalone;
    QWidget window;
    MarkdownTextView* view = nullptr;
    QLineEdit* other = nullptr;
    test::FakeClient client;
    bool focused = false;
};

TEST_F(TextViewInputTest, PreeditNeverReachesTheTextAndTheCommitIsOneChange)
{
    view->replaceAllText("ab");
    view->setSelectedRange({2, 0});
    preedit("n", 1);
    preedit("ni", 2);
    EXPECT_EQ(view->text(), "ab");
    EXPECT_TRUE(view->hasMarkedText());
    // Still empty after replaceAllText too, so setting up the text does not count as an asked
    // change either.
    EXPECT_TRUE(client.asked.empty());

    commit(QStringLiteral("你"));
    EXPECT_EQ(view->text(), QStringLiteral("ab你"));
    EXPECT_FALSE(view->hasMarkedText());
    ASSERT_EQ(client.asked.size(), 1u);
    EXPECT_EQ(client.asked[0].kind, EditKind::inputMethod);
    // Both preedits left no trace: the single replacement removes nothing at offset 2, and the
    // one-unit character puts the caret at 3.
    EXPECT_EQ(client.asked[0].replacements, (std::vector<TextReplacement>{{{2, 0}, QStringLiteral("你")}}));
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 0}));
}

TEST_F(TextViewInputTest, CommitReplacesTheRangeTheInputMethodNames)
{
    view->replaceAllText("abcd");
    view->setSelectedRange({4, 0});
    // From the caret at 4, an offset of -2 and a length of 2 name the range from 2 to 4, "cd", so
    // X ends at 3.
    commit("X", -2, 2);
    EXPECT_EQ(view->text(), "abX");
    EXPECT_EQ(view->activePosition(), 3);
}

TEST_F(TextViewInputTest, CursorRectangleFollowsThePreeditCursor)
{
    view->replaceAllText("ab");
    view->setSelectedRange({2, 0});
    const QRect caret = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    preedit("nihao", 0);
    const QRect atStart = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    preedit("nihao", 5);
    const QRect atEnd = view->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A preedit cursor at 0 stands where the caret stood without a composition; at 5 it has moved
    // past all five letters on the same line.
    EXPECT_NEAR(atStart.left(), caret.left(), 1);
    EXPECT_GT(atEnd.left(), atStart.left() + 20);
    EXPECT_EQ(atEnd.top(), caret.top());
}

TEST_F(TextViewInputTest, PreeditIsDrawnUnderlinedAtTheCaret)
{
    view->replaceAllText("ab");
    view->setSelectedRange({2, 0});
    const QRectF caret = view->viewportRect(view->canvas().caretRect({2, false}));
    preedit("mmmm", 4);
    // The layout answers in its own coordinates, so the rectangle is moved by the text container's
    // origin and then mapped to the viewport, where it can be compared with the caret and the
    // grabbed pixels.
    const qreal end = view->viewportRect(view->canvas().layout().preeditCursorRect(4)
                                             .translated(view->canvas().textContainerOrigin()))
                          .left();
    // Has to stop the test: with a span this short the inner loop might check no pixel at all and
    // every row would pass as solid.
    ASSERT_GT(end - caret.left(), 20);
    const QImage grab = view->viewport()->grab().toImage();
    const QColor background = view->canvas().theme.backgroundColor;
    // Some row of the line is inked from the caret to the preedit's end: the underline.
    bool underlined = false;
    // Scans from the caret's top to a few pixels below its bottom, leaving out the outermost
    // pixels at both ends. One pixel of background is enough to reject a row.
    for (int y = int(caret.top()); y < int(caret.bottom()) + 4 && !underlined; ++y) {
        bool solid = true;
        for (int x = int(caret.left()) + 1; x < int(end) - 1 && solid; ++x)
            solid = QColor(grab.pixel(x, y)) != background;
        underlined = solid;
    }
    EXPECT_TRUE(underlined);
}

TEST_F(TextViewInputTest, FocusLossLeavesNoPreeditAndNoTextLostOrDoubled)
{
    // Without real focus, moving it to the other widget would send the view no focus-out event and
    // the test would prove nothing.
    ASSERT_TRUE(focused);
    view->replaceAllText("ab");
    view->setSelectedRange({2, 0});
    preedit("ni", 2);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->text(), "ab");
    view->setFocus();
    // Anything left of the old composition would show up here beside the x.
    commit("x");
    EXPECT_EQ(view->text(), "abx");
}

TEST_F(TextViewInputTest, ReplacingTheWholeTextCancelsTheComposition)
{
    view->replaceAllText("ab");
    view->setSelectedRange({2, 0});
    // Gives the history a step to undo, so the later check that nothing can be undone shows that
    // replacing the text cleared it.
    QTest::keyClicks(view, "c");
    preedit("ni", 2);
    // Counted after the key and the preedit, so an equal count at the end means that neither the
    // replacement nor the cancelled composition asked the client for a change.
    const size_t asked = client.asked.size();
    view->replaceAllText("new text");
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->text(), "new text");
    EXPECT_FALSE(view->canUndo());
    EXPECT_EQ(client.asked.size(), asked);
}

TEST_F(TextViewInputTest, PreeditStaysAtTheCaretThroughAnotherChange)
{
    view->replaceAllText("abc");
    view->setSelectedRange({3, 0});
    preedit("ni", 2);
    // One character becomes three ahead of the composition, so the caret given with the change is
    // 3 - 1 + 3 = 5, the end of "xyzbc".
    view->applyChange({{{0, 1}, "xyz"}}, EditKind::command, {5, 0});
    EXPECT_EQ(view->text(), "xyzbc");
    EXPECT_TRUE(view->hasMarkedText());
    const QRectF cursor = view->canvas().layout().preeditCursorRect(0);
    // Glyph 4 is the "c" before the caret, so the preedit has to start at its right edge.
    EXPECT_NEAR(cursor.left(), view->canvas().layout().glyphRect(4).right(), 0.5);
    commit(QStringLiteral("你"));
    EXPECT_EQ(view->text(), QStringLiteral("xyzbc你"));
}

TEST_F(TextViewInputTest, SurroundingTextIsTheCaretsParagraph)
{
    view->replaceAllText("first\nsecond line\nthird");
    // The paragraph starts at 6 and the selection runs from 9 to 12. Within the paragraph that
    // gives an anchor of 3 and a cursor of 6, while the absolute position stays 12.
    view->setSelectedRange({9, 3});
    EXPECT_EQ(view->inputMethodQuery(Qt::ImSurroundingText).toString(), "second line");
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCursorPosition).toInt(), 6);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 3);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImAbsolutePosition).toLongLong(), 12);
    EXPECT_EQ(view->inputMethodQuery(Qt::ImCurrentSelection).toString(), "ond");
    EXPECT_EQ(view->inputMethodQuery(Qt::ImTextBeforeCursor).toString(), "second");
    EXPECT_EQ(view->inputMethodQuery(Qt::ImTextAfterCursor).toString(), " line");
}

// Accessibility, in process.

std::vector<QAccessible::Event>* g_events = nullptr;

// An update handler is a plain function and can capture nothing, so it finds the list through the
// global pointer and drops events while that is null.
void recordEvent(QAccessibleEvent* event)
{
    if (g_events)
        g_events->push_back(event->type());
}

TEST_F(TextViewInputTest, ScreenReadersReadTheTextAsStored)
{
    view->replaceAllText(QStringLiteral("# Title\n\nnaïve café, déjà-vu"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_TRUE(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), view->text());

    int start = 0;
    int end = 0;
    // Offsets count the stored characters, heading mark and line breaks included: the last
    // paragraph starts at 9 and "café" at 15, so 17 falls inside it.
    EXPECT_EQ(text->textAtOffset(17, QAccessible::WordBoundary, &start, &end), QStringLiteral("café"));
    EXPECT_EQ(start, 15);
    EXPECT_EQ(text->textAtOffset(3, QAccessible::ParagraphBoundary, &start, &end), QStringLiteral("# Title\n"));
    EXPECT_EQ(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end), QStringLiteral("\n"));

    const QRect first = text->characterRect(9);
    const QRect second = text->characterRect(10);
    EXPECT_GT(first.width(), 0);
    // QRect's right edge is its last pixel inside, hence the 1 between touching characters.
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_EQ(second.top(), first.top());
    EXPECT_EQ(text->offsetAtPoint(second.center()), 10);
}

TEST_F(TextViewInputTest, ScreenReaderEditsTakeTheChangePath)
{
    view->replaceAllText("abc");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
    accessible->editableTextInterface()->insertText(0, "xy");
    EXPECT_EQ(view->text(), "xyabc");
    EXPECT_EQ(client.asked.back().kind, EditKind::accessibility);
    // The second argument is an end offset, not a length: 2 to 5 covers "abc". Each accessibility
    // edit is its own undo step, as the two undos below show.
    accessible->editableTextInterface()->replaceText(2, 5, "z");
    EXPECT_EQ(view->text(), "xyz");
    view->undo();
    EXPECT_EQ(view->text(), "xyabc");
    view->undo();
    EXPECT_EQ(view->text(), "abc");
}

// A key types what it carries: a character beyond the first 65,536 (two UTF-16 units) and the
// invisible characters of right-to-left and joining scripts, but no control character.
TEST_F(TextViewInputTest, KeysTypeEmojiAndFormatCharactersButNoControls)
{
    ASSERT_TRUE(focused);
    const struct {
        const char* name;
        QString keyText;
        // What should arrive in the text; empty for a key that must be refused.
        QString typed;
    } keys[] = {
        {"an emoji", QStringLiteral("😀"), QStringLiteral("😀")},
        {"an ideograph of the second plane", QString::fromUcs4(U"\U00020000"), QString::fromUcs4(U"\U00020000")},
        {"a zero width non-joiner", QStringLiteral("\u200C"), QStringLiteral("\u200C")},
        {"a zero width joiner", QStringLiteral("\u200D"), QStringLiteral("\u200D")},
        {"a right-to-left mark", QStringLiteral("\u200F"), QStringLiteral("\u200F")},
        {"a soft hyphen", QStringLiteral("\u00AD"), QStringLiteral("\u00AD")},
        {"a private use character", QStringLiteral("\uE000"), QStringLiteral("\uE000")},
        {"a delete control", QStringLiteral("\u007F"), QString()},
        {"an escape control", QStringLiteral("\u001B"), QString()},
        {"a lone surrogate", QString(QChar(0xD83D)), QString()},
    };
    for (const auto& key : keys) {
        view->replaceAllText(QStringLiteral("ab"));
        view->setSelectedRange({1, 0});
        // The unknown key code leaves the carried text alone to decide what is typed. The caret
        // stands between a and b, so a refused key leaves "ab".
        QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, key.keyText, Qt::NoModifier);
        EXPECT_EQ(view->text(), QStringLiteral("a") + key.typed + QStringLiteral("b")) << key.name;
    }
}

// Events reach handlers only where the platform has accessibility switched on: only the X run of
// this suite (ctest's editor.AccessibilityOnX) runs it, with a bus and an accessibility bridge.
TEST_F(TextViewInputTest, TypingPostsTextEvents)
{
    // A bridge to a screen-reader bus switches accessibility on once it has connected.
    (void)QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
    BW_REQUIRE(QAccessible::isActive(), "an accessibility bus (at-spi2-core)");
    std::vector<QAccessible::Event> events;
    g_events = &events;
    const auto previous = QAccessible::installUpdateHandler(recordEvent);

    view->replaceAllText("abc");
    view->setSelectedRange({3, 0});
    // Drops what the setup posted, which could otherwise satisfy the checks without any key.
    events.clear();
    QTest::keyClicks(view, "d");
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Left);

    // The earlier handler goes back first and the pointer is cleared while the local list still
    // exists, so no later event can write to a list that is gone.
    QAccessible::installUpdateHandler(previous);
    g_events = nullptr;
    const auto has = [&](QAccessible::Event type) { return std::find(events.begin(), events.end(), type) != events.end(); };
    EXPECT_TRUE(has(QAccessible::TextInserted));
    EXPECT_TRUE(has(QAccessible::TextRemoved));
    EXPECT_TRUE(has(QAccessible::TextCaretMoved));
}

} // namespace
} // namespace bw
