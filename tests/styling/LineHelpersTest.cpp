/*
 * Tests three helpers that work on a line or a font: finding the underline of a setext heading,
 * telling whether the cursor is on the lines of a range, and carrying a font's kind over to
 * another base font. The tables also cover ranges that reach outside the text, which must give no
 * result.
 */
#include "styling/LineHelpers.h"

#include "platform/Font.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// The range found covers the whole underline with its surrounding white space: in the first case 3
// + 3 + 3 = 9 units from 6. Mixed characters, a blank last line or a block of one line give
// nothing.
TEST(LineHelpers, FindsTheSetextUnderlineOnlyOnTheLastLineOfAMultiLineBlock)
{
    const struct {
        const char* text;
        std::optional<TextRange> expected;
    } cases[] = {
        {"Title\n   ---   ", TextRange{6, 9}},
        {"Title\n====", TextRange{6, 4}},
        {"Title\n\t=\t", TextRange{6, 3}},
        {"Title\nmore\n---", TextRange{11, 3}},
        {"Title\n--x", std::nullopt},
        {"Title\n-=-", std::nullopt},
        {"Title\n   ", std::nullopt},
        {"---", std::nullopt},
        {"Title\r\n---", TextRange{7, 3}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(LineHelpers::setextUnderlineRange({0, text.size()}, text), c.expected) << c.text;
    }
}

TEST(LineHelpers, SetextUnderlineOfARangeOutsideTheTextIsNothing)
{
    const QString text = QStringLiteral("Title\n---");
    EXPECT_EQ(LineHelpers::setextUnderlineRange({0, 0}, text), std::nullopt);
    EXPECT_EQ(LineHelpers::setextUnderlineRange({0, text.size() + 1}, text), std::nullopt);
}

// A range counts as the full lines it touches. (0, 5) reaches into "two", so the cursor matches up
// to 7, the end of that line's contents; 8 already belongs to "three". An empty range stands for
// its line, and one that is negative or ends past the text matches nothing.
TEST(LineHelpers, CursorIsOnTheLinesUpToTheLastLinesContentsEnd)
{
    // Lines: "one\n" 0-4, "two\n" 4-8, "three" 8-13.
    const QString text = QStringLiteral("one\ntwo\nthree");
    const struct {
        TextRange range;
        std::optional<qsizetype> cursor;
        bool expected;
    } cases[] = {
        {{4, 3}, 4, true},
        {{4, 3}, 7, true},
        {{4, 3}, 8, false},
        {{4, 3}, 3, false},
        {{5, 0}, 4, true},
        {{0, 5}, 7, true},
        {{0, 5}, 8, false},
        {{4, 3}, std::nullopt, false},
        {{8, 6}, 9, false},
        {{-1, 2}, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineHelpers::cursorIsOnLines(c.range, text, c.cursor), c.expected)
            << c.range.location << "," << c.range.length << " cursor " << c.cursor.value_or(-1);
}

// The first font supplies only its kind. A monospaced one yields the code font unchanged; any
// other yields the second argument with the first one's bold and italic, so its size of 40 or 14
// is lost.
TEST(LineHelpers, SameKindKeepsCodeBoldAndItalicAtThePlainSize)
{
    const QFont body = Font::system(14);
    const QFont heading = Font::system(28, Font::Weight::bold);
    const QFont code = Font::monospacedSystem(13);

    QFont italicBody = Font::withTraits(body, false, true);
    const QFont italic = LineHelpers::sameKind(italicBody, heading, code);
    EXPECT_TRUE(Font::isItalic(italic));
    EXPECT_EQ(Font::pointSize(italic), 28);
    EXPECT_EQ(italic.family(), heading.family());

    const QFont boldItalic = LineHelpers::sameKind(Font::withTraits(heading, true, true), body, code);
    EXPECT_TRUE(Font::isBold(boldItalic));
    EXPECT_TRUE(Font::isItalic(boldItalic));
    EXPECT_EQ(Font::pointSize(boldItalic), 14);

    EXPECT_EQ(LineHelpers::sameKind(Font::monospacedSystem(30), body, code), code);
    EXPECT_EQ(LineHelpers::sameKind(Font::system(40), body, code), body);
}

} // namespace
} // namespace bw
