/*
 * Checks how source text becomes cells and how cells are broken into lines. ScreenplayPages::cells
 * leaves out markup, notes and removed ranges, and gives each printed character its style and its
 * offset in the source; trimmed and wrap then work on those cells. The helpers printed and wrapped
 * run that path, and test::dump turns the result into text with style marks. Offsets count UTF-16
 * units, so one cell may stand for several.
 */
#include "PagesDump.h"

#include "export/screenplay/ScreenplayPages.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace bw {
namespace {

using Cells = ScreenplayPages::Cells;

// A range is a start and a length, so {0, text.size()} covers the whole text. The ranges to remove
// are offsets into that same text.
Cells printed(const QString& text, bool uppercase = false, const std::vector<TextRange>& removing = {})
{
    return ScreenplayPages::cells(text, {0, text.size()}, removing, uppercase);
}

// The cells are made before wrapping, so the width counts printed characters and not markup.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    for (const Cells& line : ScreenplayPages::wrap(ScreenplayPages::cells(text), width))
        lines << test::dump(line);
    return lines;
}

TEST(ScreenplayCells, PrintTheTextWithoutItsMarkupAndWithItsEmphasis)
{
    // Taking out a note leaves the spaces on both sides of it, hence two in a row. A backslash
    // makes the mark after it print as written, and one at the very end prints nothing. Stars with
    // nothing to enclose stay as text.
    const struct {
        QString text;
        QString printed;
    } cases[] = {
        {"a **bold** *italic* _under_ b", "a <b>bold</> <i>italic</> <u>under</> b"},
        {"***both*** **_nested_**", "<bi>both</> <bu>nested</>"},
        {"2 \\* 3 = 6\\", "2 * 3 = 6"},
        {"\\*not italic*", "*not italic*"},
        {"before [[a note]] after", "before  after"},
        {"see [the site](https://example.com) now", "see the site now"},
        {"a\tb   ", "a b"},
        {"**", "**"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test::dump(printed(c.text)), c.printed) << c.text.toStdString();
}

// A boneyard's text is left out, and its "*/" pairs with no emphasis after it.
TEST(ScreenplayCells, PrintEmphasisBesideABoneyardAsWritten)
{
    const struct {
        QString text;
        QString printed;
    } cases[] = {
        {"Hi /* cut */ and ***loud***.", "Hi  and <bi>loud</>."},
        {"Keep *this* and /* drop */ that *too*.", "Keep <i>this</> and  that <i>too</>."},
    };
    for (const auto& c : cases) {
        const qsizetype open = c.text.indexOf(u"/*");
        // The range runs from the opening mark through the closing one. In the first case they
        // stand at 3 and 10, so the length is 10 + 2 - 3 = 9.
        const std::vector<TextRange> boneyard{{open, c.text.indexOf(u"*/") + 2 - open}};
        EXPECT_EQ(test::dump(printed(c.text, false, boneyard)), c.printed) << c.text.toStdString();
    }
}

TEST(ScreenplayCells, KeepTheSourceOfEveryCharacter)
{
    // Markup shows as gaps in the sources: stars at 2, 3, 6 and 7, the note at 9 to 13 and the
    // backslash at 14.
    const Cells cells = printed("x **ab** [[n]]\\y");
    std::vector<qsizetype> sources;
    for (const ScreenplayPages::Cell& cell : cells)
        sources.push_back(cell.source);
    EXPECT_EQ(sources, (std::vector<qsizetype>{0, 1, 4, 5, 8, 15}));
    const QString text = "ab cd";
    // The part asked for is "cd", offsets 3 and 4, and the removed range takes the d. The source
    // that remains, 3, counts from the start of the text and not of the part.
    const Cells part = ScreenplayPages::cells(text, {3, 2}, {{4, 1}}, false);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].source, 3);
}

TEST(ScreenplayCells, UpperCaseEveryCharacterOfTheCapitalForm)
{
    // The 17 characters give 18 cells, so after the ß a cell's index is one ahead of its source.
    const Cells cells = printed("INT. STRAßE - DAY", true);
    EXPECT_EQ(test::dump(cells), "INT. STRASSE - DAY");
    ASSERT_EQ(cells.size(), 18u);
    EXPECT_EQ(cells[9].source, 9);
    EXPECT_EQ(cells[10].source, 9) << "both letters of SS come from the ß";
    EXPECT_EQ(cells[11].source, 10);
}

TEST(ScreenplayCells, HoldOneComposedCharacterEach)
{
    // The thumb and its skin tone take two UTF-16 units each, 1 to 4, so the e starts at 5 and its
    // accent is at 6. Upper-casing must keep the accent in the same cell.
    const QString text = QString::fromUtf8("a👍🏽e\u0301");
    const Cells cells = printed(text, true);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(QString::fromStdU16String(cells[1].character), QString::fromUtf8("👍🏽"));
    EXPECT_EQ(cells[1].source, 1);
    EXPECT_EQ(QString::fromStdU16String(cells[2].character), QString::fromUtf8("E\u0301"));
    EXPECT_EQ(cells[2].source, 5);
    EXPECT_EQ(ScreenplayPages::cells(QString::fromUtf8("👍🏽!")).size(), 2u);
}

TEST(ScreenplayCells, TrimSpacesAndTabsAtBothEnds)
{
    EXPECT_EQ(test::dump(ScreenplayPages::trimmed(ScreenplayPages::cells(u" \t a b \t"))), "a b");
    EXPECT_TRUE(ScreenplayPages::trimmed(ScreenplayPages::cells(u" \t ")).empty());
}

TEST(ScreenplayWrap, BreaksAtSpacesAfterHyphensOrHard)
{
    // Width 0 sets no limit, and empty text gives no line at all. Spaces at a break go to neither
    // line. A single hyphen inside a word allows a break after it; one that begins a word or a
    // double one does not, so "ab--cd" is cut hard at 5 and its d shares the next line with "ef".
    const struct {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"any width", 0, {"any width"}},
        {"one two three", 7, {"one two", "three"}},
        {"one   two three", 5, {"one", "two", "three"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"well-known fact", 8, {"well-", "known", "fact"}},
        {"a -b c", 3, {"a", "-b", "c"}},
        {"ab--cd ef", 5, {"ab--c", "d ef"}},
        {"x 1-2", 4, {"x 1-", "2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapped(c.text, c.width), c.lines) << c.text.toStdString() << " at " << c.width;
}

} // namespace
} // namespace bw
