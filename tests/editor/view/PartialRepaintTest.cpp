/*
 * Compares the pixels that partial repaints leave on screen with a whole repaint of the same
 * state, and checks how much a key repaints. Each test first settles a narrow width, then runs its
 * steps on one editor, so a step starts from the text, caret and scroll position the step before
 * it left. A step acts, grabs the viewport, forces a full update and grabs again. Other tests
 * count painted regions, render chosen regions into an image, or ask the engine whether its map is
 * current.
 */
#include "EditorFixture.h"
#include "PaintCounter.h"

#include "editor/view/MarkdownTextView.h"
#include "editor/view/PaintAreas.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace bw {
namespace {

// The tests find their places by searching this text, and a search takes the first match. A word
// added here must not put an earlier match before one they look up, such as "| 1" or "let code".
const QString document = QStringLiteral(
    "# A heading\n"
    "\n"
    "A paragraph with *emphasis* and a line long enough to wrap once the column is narrow, so that "
    "typing rewraps it and moves words between its lines.\n"
    "\n"
    "Second paragraph with **strong** words.\n"
    "\n"
    "```\n"
    "let code = 1\n"
    "let more = 2\n"
    "let last = 3\n"
    "```\n"
    "\n"
    "| a | b |\n"
    "|---|---|\n"
    "| 1 | 2 |\n"
    "\n"
    "Last paragraph.\n"
    "\n"
    // Enough blocks that an edit restyles only the blocks around it.
    "Filler one.\n\nFiller two.\n\nFiller three.\n\nFiller four.\n\nFiller five.\n\nFiller six.\n");

// The action and the dialogue are long so that they wrap at the width the test sets, and typing in
// them can move words between lines.
const QString screenplay = QStringLiteral(
    "INT. KITCHEN - NIGHT\n"
    "\n"
    "Mara stands at the sink, running the water long after the glass is full, because the sound "
    "keeps the house from being quiet.\n"
    "\n"
    "MARA\n"
    "(to herself)\n"
    "Not tonight, and not the night after that either, whatever the letters say.\n"
    "\n"
    "She turns off the tap.\n");

class PartialRepaint : public ::testing::Test {
protected:
    explicit PartialRepaint(const QString& text = document, bool isScreenplay = false)
        : f{text, isScreenplay, {}, test::EditorFixture::Rules::own}
    {
        // A caret that blinked between the two grabs of a step would make them differ though the
        // repaint was right.
        f.view().setCaretBlinks(false);
    }

    // The viewport's pixels as the window last put them on screen: what the partial repaints left.
    QImage shown()
    {
        // Handling one event can post another, as a layout change asks for a paint, so one turn
        // may not reach the last paint before the grab.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QWidget& viewport = *f.view().viewport();
        // The grab goes by the top-level window's id, so the viewport's corner is mapped into that
        // window and the grab is cut to the viewport's size.
        const QPoint origin = viewport.mapTo(viewport.window(), QPoint());
        return QGuiApplication::primaryScreen()
            ->grabWindow(viewport.window()->winId(), origin.x(), origin.y(), viewport.width(), viewport.height())
            .toImage();
    }

    // What the partial repaints of a step left equals a whole repaint of the same state.
    void expectWholeAfter(const char* step, const std::function<void()>& act)
    {
        act();
        // This grab has to come before update(), which repaints everything and would wipe out any
        // stale pixels the step left.
        const QImage partial = shown();
        f.view().viewport()->update();
        const QImage whole = shown();
        // Two null images compare equal, so a grab that failed both times would pass the
        // comparison below. The ASSERT leaves only this helper; the test goes on with its next
        // step.
        ASSERT_FALSE(whole.isNull());
        EXPECT_TRUE(partial == whole) << step;
    }

    // A new width is acted on once the resize settles, at a time of the machine's: settled here
    // and shown, so that no restyle falls between the pictures a step compares.
    void resizeEditor(int width, int height)
    {
        f.editor->resize(width, height);
        expectWholeAfter("the settled width restyles", [&] { f.coordinator().restyling().settleWidth(); });
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&f.view(), key, modifiers); }

    // The offset just past the first match in the text as it is now, so earlier edits are counted
    // in. The needle must be present: indexOf gives -1 for a missing one, and the sum would still
    // look like an offset.
    qsizetype after(const QString& needle) const { return f.text().indexOf(needle) + needle.size(); }

    test::EditorFixture f;
};

// TEST_F builds its fixture without arguments, so the other text and the screenplay flag need a
// class of their own.
class ScreenplayRepaint : public PartialRepaint {
protected:
    ScreenplayRepaint()
        : PartialRepaint(screenplay, true)
    {
    }
};

TEST_F(PartialRepaint, EachStepLeavesWhatAWholeRepaintShows)
{
    // A narrow column makes the long paragraph wrap.
    resizeEditor(320, 500);

    expectWholeAfter("typing mid-paragraph", [&] {
        f.select(after("A paragraph with"));
        f.type(QStringLiteral(" typed words"));
    });
    expectWholeAfter("enter adds a line", [&] { key(Qt::Key_Return); });
    expectWholeAfter("backspace joins the lines", [&] { key(Qt::Key_Backspace); });
    expectWholeAfter("caret into emphasis reveals its markup", [&] {
        f.select(after("with *emph"));
        key(Qt::Key_Right);
    });
    expectWholeAfter("caret to another paragraph hides it", [&] { key(Qt::Key_Down); key(Qt::Key_Down); });
    expectWholeAfter("shift-arrows select", [&] {
        key(Qt::Key_Right, Qt::ShiftModifier);
        key(Qt::Key_Right, Qt::ShiftModifier);
    });
    expectWholeAfter("typing over a selection", [&] { f.type(QStringLiteral("x")); });
    expectWholeAfter("typing in a code block", [&] {
        f.select(after("let code"));
        f.type(QStringLiteral(" = 22"));
    });
    expectWholeAfter("enter in a code block", [&] { key(Qt::Key_Return); });
    expectWholeAfter("deleting the closing fence opens the block to the end", [&] {
        // Selects just the three backticks of the closing fence. Deleting them leaves the caret
        // where they stood, which is where the next step types them back.
        f.select(after("let last = 3\n"), 3);
        key(Qt::Key_Backspace);
    });
    expectWholeAfter("typing the fence back closes it", [&] { f.type(QStringLiteral("```")); });
    expectWholeAfter("typing in a table", [&] {
        f.select(after("| 1"));
        f.type(QStringLiteral("00"));
    });
    expectWholeAfter("typing a heading marker", [&] {
        f.select(f.text().indexOf(QStringLiteral("Last paragraph")));
        f.type(QStringLiteral("## "));
    });
    expectWholeAfter("deleting the heading marker", [&] {
        // One backspace for each character of "## ", typed in the step before.
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Backspace);
    });
}

TEST_F(PartialRepaint, KeysThatRewrapLinesLeaveWhatAWholeRepaintShows)
{
    resizeEditor(320, 500);

    expectWholeAfter("a long word pushes words down the lines", [&] {
        f.select(after("A paragraph"));
        // The space and the word are 16 characters, the number of backspaces that follow, so the
        // paragraph ends as it began.
        f.type(QStringLiteral(" extraordinarily"));
    });
    // Each key of the word taken back again pulls words up, one line or several at a time.
    for (int i = 0; i < 16; ++i)
        expectWholeAfter("backspace pulls words up", [&] { key(Qt::Key_Backspace); });
    // A long word typed mid-paragraph starts a line of its own; taken back from its end, it fits
    // on the line before at some key and moves up there.
    expectWholeAfter("a long word starts a line", [&] {
        f.select(after("long enough"));
        // These are 22 characters, again the number of backspaces in the loop below.
        f.type(QStringLiteral(" incomprehensibilities"));
    });
    const TextLayout& layout = f.view().canvas().layout();
    // Gives the offset at which the caret's line starts. It asks about the character before the
    // caret, so a caret at the end of a line is not taken for one on the next. The deletions come
    // after that offset, so a smaller value means the word went up a line.
    const auto caretLine
        = [&] { return layout.lineFragment(f.view().selectedRange().location - 1).characters.location; };
    bool movedUp = false;
    for (int i = 0; i < 22; ++i) {
        const qsizetype lineBefore = caretLine();
        expectWholeAfter("backspace in the first word of a line", [&] { key(Qt::Key_Backspace); });
        movedUp = movedUp || caretLine() < lineBefore;
    }
    // Without this the loop could pass without the word ever changing lines, the very case it is
    // here for.
    EXPECT_TRUE(movedUp);
    expectWholeAfter("a word typed at the end adds a line", [&] {
        f.select(after("between its lines."));
        f.type(QStringLiteral(" Then some more"));
    });
    expectWholeAfter("the line it added goes again", [&] {
        // Takes back ten of the fifteen characters typed, leaving " Then" at the end of the
        // paragraph.
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Backspace);
    });
    expectWholeAfter("a space typed before a word", [&] {
        f.select(f.text().indexOf(QStringLiteral("so that")));
        f.type(QStringLiteral(" "));
    });
    expectWholeAfter("enter splits the paragraph", [&] { key(Qt::Key_Return); });
    expectWholeAfter("backspace joins it", [&] { key(Qt::Key_Backspace); });
}

TEST_F(PartialRepaint, AKeyRepaintsTheLinesItChangedNotItsWholeParagraph)
{
    resizeEditor(320, 500);
    TextLayout& layout = f.view().canvas().layout();
    const qsizetype paragraphEnd = after("between its lines.");
    const TextLayout::LineFragment lastBefore = layout.lineFragment(paragraphEnd);
    f.select(after("A paragraph with"));
    // The edited line must lie wholly above the paragraph's last line, or the check that the last
    // one stays unpainted would mean nothing.
    ASSERT_LT(layout.lineFragment(f.view().selectedRange().location).rect.bottom(), lastBefore.rect.top());

    test::PaintCounter counter(*f.view().viewport());
    f.type(QStringLiteral("x"));
    shown();

    // The paragraph's last line breaks where it did, one character on.
    const TextLayout::LineFragment lastAfter = layout.lineFragment(paragraphEnd + 1);
    // The last line may stay unpainted only if it looks the same: its start moved by the one typed
    // character, and its rectangle not at all.
    ASSERT_EQ(lastAfter.characters.location, lastBefore.characters.location + 1);
    ASSERT_EQ(lastAfter.rect, lastBefore.rect);
    const QRectF lastInCanvas = lastAfter.rect.translated(f.view().canvas().textContainerOrigin());
    const QRect last = f.view().viewportRect(lastInCanvas).toAlignedRect();
    // An empty region would pass the next check too, so the key must be seen to have painted
    // something.
    EXPECT_FALSE(counter.region.isEmpty());
    // The top four pixels of the last line are left out, so a repaint of the line above may reach
    // that far into it.
    EXPECT_FALSE(counter.region.intersects(last.adjusted(0, 4, 0, 0)));
}

TEST_F(PartialRepaint, AKeyLeavesTheWidgetsBehindTheTextUnpainted)
{
    resizeEditor(320, 500);
    f.select(after("Second paragraph"));
    // Lets the paints that the caret move asked for finish before the counter starts, so that only
    // the typing is counted.
    shown();

    test::PaintCounter behind(*f.editor);
    f.type(QStringLiteral(" grows"));
    shown();

    EXPECT_EQ(behind.paints, 0);
}

// A paint of rectangles far apart draws each alone. What crosses two of them (a code block's
// background, a line) must still look as a whole paint draws it: the drawing of one rectangle
// must not cover what the other's put there.
TEST_F(PartialRepaint, RectanglesFarApartInOnePaintShowWhatAWholePaintShows)
{
    resizeEditor(320, 500);
    MarkdownTextView& view = f.view();
    const auto lineAt
        = [&](qsizetype index) { return view.viewportRect(view.canvas().lineRect(index)).toAlignedRect(); };
    const QRect code = lineAt(after("let code"));
    const QRect last = lineAt(after("Last paragraph"));
    const auto corner = [](const QRect& line, int x) { return QRegion(x, line.top(), 24, line.height()); };
    // The strips are 24 pixels wide and the second starts 120 to the right, which leaves 96 pixels
    // between them on the same line.
    const QRegion bothEndsOfACodeLine = corner(code, code.left()) + corner(code, code.left() + 120);
    const QRegion linesFarApart = corner(code, code.left()) + corner(last, last.left());

    QWidget& viewport = *view.viewport();
    QImage whole(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    viewport.render(&whole);
    for (const QRegion& region : {bothEndsOfACodeLine, linesFarApart}) {
        // Makes sure the region really is drawn as two rectangles; drawn as one, it would not test
        // what crosses both.
        ASSERT_EQ(PaintAreas::of(region).size(), 2u);
        QImage apart = whole;
        QPainter erase(&apart);
        erase.setClipRegion(region);
        // Blots out the region in a copy of the whole picture. A pixel the next render leaves out
        // stays magenta, and one it draws outside the region shows as a difference too.
        erase.fillRect(apart.rect(), Qt::magenta);
        // The painter has to let go of the image before render() paints on it, as a device takes
        // one painter at a time.
        erase.end();
        // The offset says where the region's top left corner lands in the image. Passing that same
        // corner keeps every pixel in its own place.
        viewport.render(&apart, region.boundingRect().topLeft(), region);
        EXPECT_TRUE(apart == whole);
    }
}

TEST_F(ScreenplayRepaint, EachKeyLeavesWhatAWholeRepaintShows)
{
    resizeEditor(360, 600);

    expectWholeAfter("typing in an action rewraps it", [&] {
        f.select(after("running the water"));
        f.type(QStringLiteral(" in the dark"));
    });
    expectWholeAfter("backspace in the action", [&] { key(Qt::Key_Backspace); });
    expectWholeAfter("typing in a cue", [&] {
        // The search minds case, so it passes over "Mara" in the action and finds the cue.
        f.select(after("MAR"));
        f.type(QStringLiteral("IE"));
    });
    expectWholeAfter("typing in dialogue rewraps it", [&] {
        f.select(after("Not tonight"));
        f.type(QStringLiteral(", not ever"));
    });
    expectWholeAfter("enter starts a new element", [&] {
        f.select(after("turns off the tap."));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
    });
    expectWholeAfter("a line typed in capitals becomes a cue", [&] { f.type(QStringLiteral("JON")); });
}

TEST_F(PartialRepaint, OnceAKeyIsPaintedTheMapOfHiddenMarkupIsReadyForTheNext)
{
    resizeEditor(320, 500);
    f.select(after("Second paragraph"));
    shown();
    const DocumentEngine& engine = f.coordinator().engine();
    // Called for its effect: the map is brought up to date, so that it can be the key that makes
    // it stale.
    engine.hiddenMarkdown();

    f.type(QStringLiteral("s"));
    // Read before shown() handles events, because the map is expected to be current again after
    // that.
    EXPECT_FALSE(engine.isMapCurrent());
    shown();

    EXPECT_TRUE(engine.isMapCurrent());
}

TEST_F(PartialRepaint, FocusDimmingRepaintsWhatTheFocusBlockChanges)
{
    resizeEditor(320, 500);
    f.select(after("Second paragraph"));
    f.coordinator().setFocusHighlighting(true);
    shown();

    expectWholeAfter("typing in the focus block", [&] { f.type(QStringLiteral(" grows")); });
    // From here the steps also move the focus between blocks, so the block that is left and the
    // one that is entered both have to change on screen.
    expectWholeAfter("enter makes the new paragraph the focus", [&] { key(Qt::Key_Return); });
    expectWholeAfter("backspace joins it back", [&] { key(Qt::Key_Backspace); });
    expectWholeAfter("caret into the code block", [&] { f.select(after("let code")); });
    expectWholeAfter("typing in the focused code block", [&] { f.type(QStringLiteral(" + 1")); });
    expectWholeAfter("caret into the table", [&] { key(Qt::Key_Down); key(Qt::Key_Down); key(Qt::Key_Down); });
    expectWholeAfter("typing in the focused table", [&] { f.type(QStringLiteral("7")); });
}

} // namespace
} // namespace bw
