/*
 * Checks caret movement over laid-out text: vertical moves, line starts and ends, the side taken
 * at a soft wrap, and word stops. The fixture tests share one text and a layout 400 wide. Each
 * navigation call takes a caret, a position plus a flag that is true for the upstream side, and
 * moves chain by passing the returned caret on with the same goal x. The word tests need no layout
 * and work on plain strings.
 */
#include "layout/TextNavigation.h"

#include "platform/Font.h"
#include "text/AttributedText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kWords = QStringLiteral("naïve café, déjà-vu ");

// Two long lines with a short one and a collapsed line of hidden markup between them, composed
// characters, CR LF, a line separator inside a paragraph and a paragraph that wraps.
class TextNavigationTest : public ::testing::Test {
protected:
    TextNavigationTest()
    {
        TextAttributes body;
        body.font = Font::system(16);
        // Offsets in UTF-16 units: the first alphabet fills 0 to 25, "short" starts at 27, the
        // markup at 33, the second alphabet at 36, the e with its combining accent at 67, the CR
        // at 74, "before" at 76 and the wrapping paragraph at 89.
        text = AttributedText(kAlphabet + "\nshort\n**\n" + kAlphabet + "0123\ne\u0301 \U0001F1EB\U0001F1F7\r\nbefore\u2028after\n"
                + kWords.repeated(4).trimmed(),
            body);
        TextAttributes hidden;
        hidden.font = Font::sized(Font::system(16), 0.01);
        ParagraphStyle collapsed;
        collapsed.minimumLineHeight = collapsed.maximumLineHeight = 0.01;
        hidden.paragraphStyle = collapsed;
        text.addAttributes(hidden, {hiddenLine, 3});
        layout.setContainerWidth(400);
    }

    // Gives the first match, or -1 if there is none. Searching for kWords with its trailing space
    // works because trimmed() strips only the last of the four copies.
    qsizetype at(const QString& needle) const { return text.string().indexOf(needle); }

    AttributedText text;
    // Built from the address of text, so text must be declared first and is later assigned in
    // place.
    TextLayout layout{&text};
    const qsizetype shortLine = kAlphabet.size() + 1;
    const qsizetype hiddenLine = shortLine + 6;
    const qsizetype longLine = hiddenLine + 3;
};

TEST_F(TextNavigationTest, DownKeepsTheGoalXThroughAShortLineAndSkipsTheHiddenLine)
{
    const TextCaret end{kAlphabet.size(), false};
    const qreal goal = TextNavigation::caretX(layout, end);
    const TextCaret onShort = TextNavigation::lineBelow(layout, end, goal);
    EXPECT_EQ(onShort, (TextCaret{shortLine + 5, false}));
    const TextCaret onLong = TextNavigation::lineBelow(layout, onShort, goal);
    // This line runs four digits past the alphabet, so landing at 62 and not at its end, 66, shows
    // that the goal x was kept.
    EXPECT_EQ(onLong, (TextCaret{longLine + kAlphabet.size(), false}));
    // Up again skips the hidden line too.
    EXPECT_EQ(TextNavigation::lineAbove(layout, onLong, goal), onShort);
    EXPECT_EQ(TextNavigation::lineAbove(layout, onShort, goal), end);
}

TEST_F(TextNavigationTest, VerticalMovesStopAtTheEndsOfTheText)
{
    EXPECT_EQ(TextNavigation::lineAbove(layout, {3, false}, 0), (TextCaret{0, false}));
    const TextCaret last{text.length() - 2, false};
    // A goal x of 0 would pick a line's left edge; with no line below, the caret goes to the end
    // of the text instead.
    EXPECT_EQ(TextNavigation::lineBelow(layout, last, 0), (TextCaret{text.length(), false}));
}

TEST_F(TextNavigationTest, EndOfAWrappedLineStaysOnThatLine)
{
    const qsizetype paragraph = at(kWords);
    const TextLayout::LineFragment first = layout.lineFragment(paragraph);
    ASSERT_LT(first.characters.max(), text.length()) << "the paragraph must wrap";

    const TextCaret end = TextNavigation::lineEnd(layout, {paragraph + 3, false});
    EXPECT_EQ(end, (TextCaret{first.characters.max(), true}));
    const QRectF caret = TextNavigation::caretRect(layout, end);
    EXPECT_NEAR(caret.center().y(), first.usedRect.center().y(), 0.5);
    EXPECT_GT(caret.left(), first.usedRect.center().x());
    // The same position downstream is the next line's start.
    EXPECT_GT(TextNavigation::caretRect(layout, {end.position, false}).top(), first.usedRect.bottom() - 0.5);

    EXPECT_EQ(TextNavigation::lineStart(layout, end), (TextCaret{paragraph, false}));
    const TextCaret second{first.characters.max() + 2, false};
    EXPECT_EQ(TextNavigation::lineStart(layout, second), (TextCaret{first.characters.max(), false}));
}

TEST_F(TextNavigationTest, LineEndsStopBeforeTerminatorsAndLineSeparators)
{
    // CR LF counts as one terminator: the line ends at 74, before the CR, not at 75 between the
    // two.
    EXPECT_EQ(TextNavigation::lineEnd(layout, {at("e\u0301"), false}).position, at("\r\n"));
    EXPECT_EQ(TextNavigation::lineEnd(layout, {at("before"), false}).position, at("\u2028"));
    EXPECT_EQ(TextNavigation::lineStart(layout, {at("after") + 2, false}).position, at("after"));
}

TEST_F(TextNavigationTest, UpstreamOnlyAtASoftWrap)
{
    // Both positions follow a hard break, so the upstream flag is dropped.
    EXPECT_EQ(TextNavigation::normalized(layout, {at("after"), true}), (TextCaret{at("after"), false}));
    EXPECT_EQ(TextNavigation::normalized(layout, {shortLine, true}), (TextCaret{shortLine, false}));
}

TEST(TextNavigationWords, StopWhereTheDesktopsTextFieldsStop)
{
    const QString text = QStringLiteral("naïve café, déjà-vu\nnext");
    std::vector<qsizetype> forward{0};
    // Ends only if each call moves strictly forward. A stop takes in the space after a word or
    // comma: "naïve " ends at 6, ", " at 12.
    while (forward.back() < text.size())
        forward.push_back(TextNavigation::nextWord(text, forward.back()));
    EXPECT_EQ(forward, (std::vector<qsizetype>{0, 6, 10, 12, 16, 17, 19, 20, 24}));

    std::vector<qsizetype> backward{text.size()};
    while (backward.back() > 0)
        backward.push_back(TextNavigation::previousWord(text, backward.back()));
    EXPECT_EQ(backward, (std::vector<qsizetype>{24, 20, 19, 17, 16, 12, 10, 6, 0}));
}

TEST(TextNavigationWords, WordAtGivesTheWholeWord)
{
    const QString text = QStringLiteral("naïve café, déjà-vu");
    EXPECT_EQ(TextNavigation::wordAt(text, 8), (TextRange{6, 4}));
    EXPECT_EQ(TextNavigation::wordAt(text, 13), (TextRange{12, 4}));
    // Length 5 leaves out the space that nextWord steps over.
    EXPECT_EQ(TextNavigation::wordAt(text, 0), (TextRange{0, 5}));
}

} // namespace
} // namespace bw
