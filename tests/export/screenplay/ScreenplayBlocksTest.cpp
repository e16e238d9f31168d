/*
 * Checks where each kind of screenplay block lands on the page: its column, its row and the gap
 * before it. A test hands Fountain text to onOnePage, which lays it out, dumps the pages and
 * returns a std::string to compare with the expected rows. Rows and columns count character cells
 * and may be fractions. The expected strings must match the dump to the letter, so a change to its
 * format touches every test here.
 */
#include "PagesDump.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

// Every block on one long page, so the rows show each block's place and gap.
std::string onOnePage(const QString& text)
{
    return test::dump(test::laidOut(text, 1000)).toStdString();
}

TEST(ScreenplayBlocks, PlaceEachKindAtItsColumn)
{
    // The transition ends at column 60, 53 plus its 7 characters. The scene number is printed
    // twice on the heading's row, once on either side of the text, without its # signs.
    EXPECT_EQ(onOnePage("INT. HOUSE - DAY #12#\n\nShe waits.\n\nCUT TO:\n\n> ABCDEFGHIJ <\n"),
        "page -\n"
        "  0 | 0 | <b>INT. HOUSE - DAY</>\n"
        "  0 | -4 | 12\n"
        "  0 | 64 | 12\n"
        "  2 | 0 | She waits.\n"
        "  4 | 53 | CUT TO:\n"
        "  6 | 26.67 | ABCDEFGHIJ\n");
}

TEST(ScreenplayBlocks, SetDialogueAtItsIndents)
{
    // The second row of the wrapped parenthetical starts one column further right, at 14.75 after
    // 13.75, which puts it under the first letter and not under the bracket.
    EXPECT_EQ(onOnePage("\nBOB\n(quietly, to himself and to no one else at all)\nWell.\n~La la\n"),
        "page -\n"
        "  0 | 19.58 | BOB\n"
        "  1 | 13.75 | (quietly, to himself and\n"
        "  2 | 14.75 | to no one else at all)\n"
        "  3 | 9.86 | Well.\n"
        "  4 | 9.86 | <i>La la</>\n");
}

TEST(ScreenplayBlocks, MergeActionLinesAndCountBlankLines)
{
    const struct {
        const char* name;
        QString text;
        std::string rows;
    } cases[] = {
        {"lines of one paragraph", "One.\nTwo.\n\nThree.", "  0 | 0 | One.\n  1 | 0 | Two.\n  3 | 0 | Three.\n"},
        {"a synopsis between blank lines", "A.\n\n= synopsis\n\nB.", "  0 | 0 | A.\n  2 | 0 | B.\n"},
        {"two blank lines before a heading", "Then.\n\n\nEXT. FIELD - DAY", "  0 | 0 | Then.\n  4 | 0 | <b>EXT. FIELD - DAY</>\n"},
        {"a note alone", "A.\n\n[[note]]\n\nB.", "  0 | 0 | A.\n  2 | 0 | B.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onOnePage(c.text), "page -\n" + c.rows) << c.name;
}

// A line of capitals is a cue only with something said after it: "FADE OUT." ending the script
// with its line break, which the editor takes for a name just typed, prints as action.
TEST(ScreenplayBlocks, PrintACueWithNothingSaidAsAction)
{
    // In the middle case both empty lines after BOB keep their rows, 3 and 4, so B. lands on row
    // 5.
    const struct {
        const char* name;
        QString text;
        std::string rows;
    } cases[] = {
        {"the script's last line", "A pot boils over.\n\nFADE OUT.\n",
            "  0 | 0 | A pot boils over.\n  2 | 0 | FADE OUT.\n"},
        {"a cue with its empty line before the rest", "A.\n\nBOB\n\n\nB.",
            "  0 | 0 | A.\n  2 | 0 | BOB\n  5 | 0 | B.\n"},
        {"a cue that speaks", "A.\n\nBOB\nHi.\n", "  0 | 0 | A.\n  2 | 19.58 | BOB\n  3 | 9.86 | Hi.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onOnePage(c.text), "page -\n" + c.rows) << c.name;
}

// A line hidden in a boneyard, as Hide Text leaves a parenthetical or a line of a speech, prints
// nothing and keeps the cue and its speech together.
TEST(ScreenplayBlocks, KeepASpeechTogetherAcrossAHiddenLine)
{
    // In the last case the boneyard leaves BOB with nothing to say, so he prints as action at
    // column 0. The hidden line takes no row and the blank one does, which puts B. on row 4.
    const struct {
        const char* name;
        QString text;
        std::string rows;
    } cases[] = {
        {"hidden right after the cue", "BOB\n/*(quietly)*/\nHello there.\nHow are you?\n",
            "  0 | 19.58 | BOB\n  1 | 9.86 | Hello there.\n  2 | 9.86 | How are you?\n"},
        {"hidden inside the speech", "MARY\nFine.\n/* She lies. */\n(beat)\nReally.\n",
            "  0 | 19.58 | MARY\n  1 | 9.86 | Fine.\n  2 | 13.75 | (beat)\n  3 | 9.86 | Really.\n"},
        {"hidden before a blank line", "A.\n\nBOB\n/* Hi. */\n\nB.", "  0 | 0 | A.\n  2 | 0 | BOB\n  4 | 0 | B.\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(onOnePage(c.text), "page -\n" + c.rows) << c.name;
}

TEST(ScreenplayBlocks, SetDualDialogueSideBySideUnlessABreakComesBetween)
{
    // The right half repeats the left one's indents 32 columns further on: cues at 10 and 42,
    // speech at 0 and 32. The dump goes row by row, so the two halves alternate in it.
    EXPECT_EQ(onOnePage("ANNA\n(softly)\nLeft side.\n\nBEN ^\nRight side and more words to wrap.\n"),
        "page -\n"
        "  0 | 10 | ANNA\n"
        "  0 | 42 | BEN\n"
        "  1 | 4 | (softly)\n"
        "  1 | 32 | Right side and more words to\n"
        "  2 | 0 | Left side.\n"
        "  2 | 32 | wrap.\n");
    EXPECT_EQ(onOnePage("ANNA\nLeft.\n\n===\n\nBEN ^\nRight.\n"),
        "page -\n"
        "  0 | 19.58 | ANNA\n"
        "  1 | 9.86 | Left.\n"
        "page 2 forced at 12\n"
        "  0 | 19.58 | BEN\n"
        "  1 | 9.86 | Right.\n");
}

TEST(ScreenplayBlocks, LayOutTheTitlePage)
{
    // Centred title page lines share the middle column 27.5: Big Fish is 8 wide, so it starts at
    // 27.5 - 4 = 23.5.
    EXPECT_EQ(onOnePage("Title: Big Fish\n\nA."),
        "page -\n"
        "  12.2 | 23.5 | Big Fish\n"
        "page -\n"
        "  0 | 0 | A.\n");
    // The kind of entry decides the place, not the order in the source: the draft date comes
    // before the contact in the text but prints below it. Markup does not count towards the width
    // when centring: THE END is 7 wide, so it starts at 27.5 - 3.5 = 24.
    EXPECT_EQ(onOnePage("Title:\n    **THE** END\nCredit: by\nAuthor: Ann\nDraft date: May\nContact:\n    Ann\n    "
                        "Street\nNotes: Rough\n\nA."),
        "page -\n"
        "  12.2 | 24 | <b>THE</> END\n"
        "  18.07 | 26.5 | by\n"
        "  21.6 | 26 | Ann\n"
        "  46.43 | -5 | Ann\n"
        "  47.63 | -5 | Street\n"
        "  48.83 | -5 | May\n"
        "  52.43 | 25 | Rough\n"
        "page -\n"
        "  0 | 0 | A.\n");
}

} // namespace
} // namespace bw
