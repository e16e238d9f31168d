/*
 * Checks how a text view behaves while a document of about two thousand paragraphs is only partly
 * laid out. The fixture shows a small view on generated text, and the tests turn the event loop by
 * hand so that idle layout advances slice by slice. Between turns they compare an anchored
 * character's place on screen, or the count of laid-out paragraphs, with a value noted earlier. A
 * stepping clock stands in for real time when a slice measures itself, which makes the progress
 * repeatable.
 */
#include "editor/view/MarkdownTextView.h"

#include "editor/view/TextViewClient.h"
#include "editor/view/TextViewScrolling.h"
#include "layout/TextLayout.h"
#include "support/StandaloneEngine.h"
#include "support/SteppingClock.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Headings and paragraphs of mixed lengths, so that heights estimated from lengths are wrong.
QString longDocument()
{
    QString text;
    // Every seventh entry is a heading. The others repeat their sentence one to five times: 9
    // gives 1 + 9 % 5 = 5 sentences, 10 gives a single one.
    for (int i = 0; i < 2000; ++i) {
        if (i % 7 == 0)
            text += QStringLiteral("# Heading number %1\n\n").arg(i);
        else
            text += QStringLiteral("Paragraph %1 says something. ").arg(i).repeated(1 + i % 5) + QStringLiteral("\n\n");
    }
    return text;
}

class LongDocumentView : public ::testing::Test {
protected:
    LongDocumentView()
    {
        view.setFrameShape(QFrame::NoFrame);
        // Each idle slice lays out the same paragraphs on any machine.
        view.canvas().layout().setSliceClock(test::steppingClock(std::chrono::microseconds(100)));
        view.resize(640, 500);
        view.show();
        view.replaceAllText(longDocument());
    }

    // Where the line of the character stands in the viewport in the frame painted now.
    qreal screenY(qsizetype character)
    {
        // Painting first brings layout and scroll position up to date, so the two values
        // subtracted below belong to the same frame.
        view.viewport()->repaint();
        return view.canvas().lineRect(character).top() - view.scrollY();
    }

    // Declared before the view, whose initializer takes its engine; members are built in this
    // order and destroyed in reverse.
    test::StandaloneEngine standalone;
    MarkdownTextView view{standalone.engine};
};

TEST_F(LongDocumentView, TextOnScreenStaysPutWhileEstimatesBecomeReal)
{
    // With the layout already complete, no estimate would be left to correct and the loop below
    // would prove nothing.
    ASSERT_FALSE(view.canvas().layout().isFullyLaidOut());
    view.setScrollY(view.verticalScrollBar()->maximum() * 0.6);
    view.viewport()->repaint();
    const qsizetype top = view.scrolling().anchor().character;
    const qreal where = screenY(top);
    // The bound turns a layout that never finishes into a failed expectation instead of a hang.
    for (int slice = 0; slice < 10000 && !view.canvas().layout().isFullyLaidOut(); ++slice) {
        QApplication::processEvents();
        ASSERT_NEAR(screenY(top), where, 1) << "after slice " << slice;
    }
    EXPECT_TRUE(view.canvas().layout().isFullyLaidOut());
    EXPECT_EQ(
        view.verticalScrollBar()->maximum(), int(std::ceil(view.canvas().documentHeight())) - view.viewport()->height())
        << "the scroll bar follows the real height";
}

TEST_F(LongDocumentView, WidthChangeKeepsTheVisibleTextWhereItIs)
{
    view.setScrollY(view.verticalScrollBar()->maximum() * 0.4);
    view.viewport()->repaint();
    const qsizetype top = view.scrolling().anchor().character;
    const qreal where = screenY(top);
    // Each width below differs from the initial 640, so the column must differ from this one every
    // time; otherwise an unmoved line would mean nothing.
    const qreal column = view.columnWidth();
    for (int width : {520, 600, 480}) {
        view.resize(width, 500);
        QApplication::processEvents();
        EXPECT_NE(view.columnWidth(), column);
        EXPECT_NEAR(screenY(top), where, 1) << "at width " << width;
    }
}

// Typing holds the idle layout off until a pause: its slices would hold up the next key.
TEST_F(LongDocumentView, IdleLayoutWaitsForAPauseInTyping)
{
    using namespace std::chrono_literals;
    const TextLayout& layout = view.canvas().layout();
    view.viewport()->repaint();
    QApplication::processEvents();
    ASSERT_FALSE(layout.isFullyLaidOut());
    // An hour cannot run out during the 200 turns below, so a growing count can only mean that the
    // pause was ignored.
    view.scrolling().setTypingPause(1h);
    view.setSelectedRange({view.scrolling().anchor().character, 0});
    QTest::keyClick(&view, Qt::Key_A);
    // Counted after the key, because handling the keystroke may itself lay out paragraphs.
    const size_t laidOut = layout.laidOutParagraphCount();
    for (int turn = 0; turn < 200; ++turn)
        QApplication::processEvents();
    EXPECT_EQ(layout.laidOutParagraphCount(), laidOut) << "a slice ran before the pause";

    view.scrolling().setTypingPause(0ms);
    QTest::keyClick(&view, Qt::Key_Backspace);
    for (int slice = 0; slice < 10000 && !layout.isFullyLaidOut(); ++slice)
        QApplication::processEvents();
    EXPECT_TRUE(layout.isFullyLaidOut()) << "the layout went on after the pause";
}

// Notes how many paragraphs are laid out when the view proposes a change, and leaves the change
// to the view.
class LaidOutAtProposal final : public TextViewClient {
public:
    explicit LaidOutAtProposal(const TextLayout& layout)
        : m_layout(layout)
    {
    }

    ChangeOutcome proposeChange(const ProposedChange&, EditKind) override
    {
        laidOut = m_layout.laidOutParagraphCount();
        return ChangeOutcome::leftToView;
    }

    size_t laidOut = 0;

private:
    const TextLayout& m_layout;
};

TEST_F(LongDocumentView, TypingOverALongSelectionLaysOutNoParagraphItCovers)
{
    const TextLayout& layout = view.canvas().layout();
    view.viewport()->repaint();
    ASSERT_FALSE(layout.isFullyLaidOut());
    LaidOutAtProposal client(layout);
    view.setClient(&client);
    const QString& text = view.text();
    // The trailing space keeps the search from stopping at a longer number such as 1000. Neither
    // 100 nor 1900 is divisible by 7, so both exist as paragraphs and not as headings.
    const qsizetype from = text.indexOf(QStringLiteral("Paragraph 100 "));
    view.setSelectedRange({from, text.indexOf(QStringLiteral("Paragraph 1900 ")) - from});

    QTest::keyClick(&view, Qt::Key_X);

    EXPECT_TRUE(view.text().contains(QStringLiteral("\n\nxParagraph 1900 ")));
    // The selection spans about 1800 entries, so laying out what it covers would far exceed this
    // limit.
    EXPECT_LT(client.laidOut, size_t(100));
    // The client is local to the test while the view belongs to the fixture and outlives it, so
    // the pointer must be cleared here.
    view.setClient(nullptr);
}

} // namespace
} // namespace bw
