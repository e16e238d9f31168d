/*
 * Checks that marked ranges stay on their words while the text around them is edited. The marks
 * hold on to the text by pointer, and the tests never tell them of an edit; they change the text
 * and read ranges() afterwards. Attribute writes must leave marks alone in whatever number, while
 * a character edit lost from the log, or a text replaced whole, drops them.
 */
#include "text/TextMarks.h"

#include "text/AttributedText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(TextMarks, MarksFollowEditsAndTouchedOnesGo)
{
    AttributedText text(QStringLiteral("teh cat sat on teh mat"));
    TextMarks marks(&text);
    marks.add({15, 3});
    marks.add({0, 3});
    EXPECT_EQ(marks.ranges(), (std::vector<TextRange>{{0, 3}, {15, 3}}));

    // The steps build on one another, so each range counts in the text left by the steps before.
    // An insertion at a mark's start, 0, moves it, and one at its end, 25 for {22, 3}, leaves it.
    const struct {
        const char* what;
        TextRange range;
        const char* replacement;
        std::vector<TextRange> expected;
    } steps[] = {
        {"typing before both moves both", {0, 0}, "A ", {{2, 3}, {17, 3}}},
        {"typing between moves the later one", {6, 0}, "big ", {{2, 3}, {21, 3}}},
        {"typing inside a mark drops it", {3, 0}, "x", {{22, 3}}},
        {"typing right after a mark keeps it", {25, 0}, "!", {{22, 3}}},
        {"deleting over a mark drops it", {20, 4}, "", {}},
    };
    for (const auto& step : steps) {
        text.replaceCharacters(step.range, QString::fromUtf8(step.replacement));
        EXPECT_EQ(marks.ranges(), step.expected) << step.what;
    }
}

TEST(TextMarks, AttributeChangesLeaveMarksAlone)
{
    AttributedText text(QStringLiteral("one two"));
    TextMarks marks(&text);
    marks.add({4, 3});
    TextAttributes bold;
    bold.foregroundColor = Qt::red;
    text.setAttributes(bold, {0, 7});
    EXPECT_EQ(marks.ranges(), (std::vector<TextRange>{{4, 3}}));
}

// More writes than the text logs, as a full restyle of a long document makes.
void writeColoursAlternately(AttributedText& text, int writes)
{
    // Red on even writes and blue on odd, so each write changes the colour the one before it left.
    TextAttributes red;
    red.foregroundColor = Qt::red;
    TextAttributes blue;
    blue.foregroundColor = Qt::blue;
    for (int write = 0; write < writes; ++write)
        text.setAttributes(write % 2 ? blue : red, {0, text.length()});
}

TEST(TextMarks, MarksOutliveMoreAttributeChangesThanTheTextLogs)
{
    AttributedText text(QStringLiteral("one teh two"));
    TextMarks marks(&text);
    marks.add({4, 3});
    writeColoursAlternately(text, 10'000);
    EXPECT_EQ(marks.ranges(), (std::vector<TextRange>{{4, 3}}));
    text.replaceCharacters({0, 0}, QStringLiteral("A "));
    EXPECT_EQ(marks.ranges(), (std::vector<TextRange>{{6, 3}}));
}

TEST(TextMarks, CharactersChangedOutOfSightOfTheLogDropTheMarks)
{
    AttributedText text(QStringLiteral("one teh two"));
    TextMarks marks(&text);
    marks.add({4, 3});
    // The ranges must not be read between this edit and the writes that follow, or the marks could
    // catch up before the log loses it.
    text.replaceCharacters({0, 0}, QStringLiteral("A "));
    writeColoursAlternately(text, 10'000);
    EXPECT_TRUE(marks.ranges().empty()) << "an edit the log no longer holds";

    marks.add({6, 3});
    // The new text has the same word at 4, yet the mark is dropped and not matched up again.
    text = AttributedText(QStringLiteral("one teh two and more"));
    EXPECT_TRUE(marks.ranges().empty()) << "the content taken whole";
}

} // namespace
} // namespace bw
