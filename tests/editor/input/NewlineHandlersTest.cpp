/*
 * Pins what Return does in prose, tables and screenplays, and how Tab and Backtab move between
 * table cells. The cases are tables of marked text: ‸ is the caret, ⟦⟧ a selection, and "none" a
 * handler that proposes no change. A result equal to its input differs from "none", since the
 * handler still answers the key. Inline code reaches the paragraph handler as ranges from its
 * caller, so it has a test of its own with plain offsets.
 */
#include "support/MarkedText.h"

#include "editor/input/ParagraphInput.h"
#include "editor/input/ScreenplayInput.h"
#include "editor/input/TableInput.h"

#include <gtest/gtest.h>

using namespace bw;
using bw::test::expectKeys;

namespace {

// Fits the three-argument handler to the two arguments expectKeys supplies, with an empty list of
// code ranges.
std::optional<ProposedChange> paragraphNewline(const QString& text, TextRange selection)
{
    return ParagraphInputHandler::newline(text, selection, {});
}

} // namespace

TEST(ParagraphInput, ReturnBreaksParagraphs)
{
    // Only the newlines still needed are added: a paragraph already followed by one newline gets
    // one more, and after two the text stays as it is. Return on an empty last line of a fenced
    // block drops that line and puts the caret below the closing fence.
    expectKeys(paragraphNewline,
        {
            {u"ab‸cd", u"ab\n\n‸cd"},
            {u"abcd‸", u"abcd\n\n‸"},
            {u"a⟦bc⟧d", u"a\n\n‸d"},
            {u"para\n‸", u"para\n\n‸"},
            {u"para\n\n‸", u"para\n\n‸"},
            {u"‸", u"‸"},
            {u"![a](p.png)‸\n\nnext", u"![a](p.png)\n‸\n\nnext"},
            {u"![a](p.png)‸", u"![a](p.png)\n‸"},
            {u"![a](p.png)‸\nnext", u"![a](p.png)\n\n‸\nnext"},
            {u"$$\nx\n$$‸\n", u"$$\nx\n$$\n\n‸\n"},
            {u"$$\nx\n$$‸", u"$$\nx\n$$\n\n‸"},
            {u"$$‸\nx\n$$", u"none"},
            {u"$$\nx‸\n$$", u"none"},
            {u"---\ntitle: x‸\n---\nbody", u"none"},
            {u"```\ncode\n‸\n```", u"```\ncode\n```\n\n‸"},
            {u"~~~~\ncode\n‸\n~~~~\nafter", u"~~~~\ncode\n~~~~\n\n‸\nafter"},
            // An even number of fences above: the fence below opens a new block.
            {u"```\na\n```\n‸\n```", u"```\na\n```\n\n‸\n```"},
            {u"x ‸\n```", u"x \n\n‸\n```"},
            {u"a‸b", u"a\n\n‸b"},
        });
}

TEST(ParagraphInput, CodeTakesAnOrdinaryLineBreak)
{
    const QString text = u"a `co de` b"_qs;
    // The range starts at 2 and is 7 long, so it ends at offset 9, just past the closing backtick.
    // A caret there still counts as inside the code, while 10 and 1 are outside.
    const std::vector<TextRange> code{{2, 7}};
    EXPECT_EQ(ParagraphInputHandler::newline(text, {5, 0}, code), std::nullopt);
    EXPECT_EQ(ParagraphInputHandler::newline(text, {9, 0}, code), std::nullopt);
    EXPECT_TRUE(ParagraphInputHandler::newline(text, {10, 0}, code));
    EXPECT_TRUE(ParagraphInputHandler::newline(text, {1, 0}, code));
}

TEST(TableInput, ReturnAddsARowOrLeavesTheTable)
{
    // From the header or the delimiter row the new row goes below the delimiter, which must stay
    // directly under the header. An empty last row is removed on the way out, while an empty row
    // with others below it is kept.
    expectKeys(TableInputHandler::newline, {
        {u"| a | b‸ |\n|---|---|\n| 1 | 2 |", u"| a | b |\n|---|---|\n| ‸ |  |\n| 1 | 2 |"},
        {u"| a | b |\n|---|---|\n| 1 | 2‸ |", u"| a | b |\n|---|---|\n| 1 | 2 |\n| ‸ |  |"},
        {u"| a | b |\n|---|---|\n| 1 | 2 |\n|  | ‸ |\nafter", u"| a | b |\n|---|---|\n| 1 | 2 |\n\n‸\nafter"},
        {u"| a | b |\n|---|---|\n|  | ‸ |\n| 3 | 4 |", u"| a | b |\n|---|---|\n|  |  |\n| ‸ |  |\n| 3 | 4 |"},
        {u"| a | b |\n|---|‸---|", u"| a | b |\n|---|---|\n| ‸ |  |"},
        {u"| a |‸", u"none"},
        {u"| a | b |\n|---|---|\n| ⟦1⟧ | 2 |", u"none"},
    });
}

TEST(TableInput, TabMovesToTheNextCell)
{
    // Tab selects the contents of a filled cell and steps over the delimiter row. An empty cell
    // only one space wide takes the caret right after its pipe.
    expectKeys(TableInputHandler::tab, {
        {u"| a‸ | b |\n|---|---|\n| 1 | 2 |", u"| a | ⟦b⟧ |\n|---|---|\n| 1 | 2 |"},
        {u"| a | b‸ |\n|---|---|\n| 1 | 2 |", u"| a | b |\n|---|---|\n| ⟦1⟧ | 2 |"},
        {u"| a | b |\n|-‸--|---|\n| 1 | 2 |", u"| a | b |\n|---|---|\n| ⟦1⟧ | 2 |"},
        {u"| a | b |\n|---|---|\n| 1 | 2‸ |", u"| a | b |\n|---|---|\n| 1 | 2 |\n| ‸ |  |"},
        {u"| a | b |\n|---|---|\n| 1 | 2‸ |\n| x | y |", u"| a | b |\n|---|---|\n| 1 | 2 |\n| ⟦x⟧ | y |"},
        // An empty cell takes the caret where Return leaves it in a new row.
        {u"| a | b |\n|---|---|\n| 1‸ |  |", u"| a | b |\n|---|---|\n| 1 | ‸ |"},
        {u"| a | b |\n|---|---|\n| 1‸ |    |", u"| a | b |\n|---|---|\n| 1 | ‸   |"},
        {u"| a | b |\n|---|---|\n| 1‸ | |", u"| a | b |\n|---|---|\n| 1 |‸ |"},
        {u"‸| a | b |\n|---|---|", u"| ⟦a⟧ | b |\n|---|---|"},
        {u"no table‸", u"none"},
    });
}

TEST(TableInput, BacktabMovesToTheCellBefore)
{
    // The first cell has none before it, so the caret stays where it is and the key is still
    // answered.
    expectKeys(TableInputHandler::backtab, {
        {u"| a‸ | b |\n|---|---|\n| 1 | 2 |", u"| a‸ | b |\n|---|---|\n| 1 | 2 |"},
        {u"| a | b‸ |\n|---|---|\n| 1 | 2 |", u"| ⟦a⟧ | b |\n|---|---|\n| 1 | 2 |"},
        {u"| a | b |\n|---|---|\n| 1‸ | 2 |", u"| a | ⟦b⟧ |\n|---|---|\n| 1 | 2 |"},
        {u"| a | b |\n|--‸-|---|\n| 1 | 2 |", u"| a | ⟦b⟧ |\n|---|---|\n| 1 | 2 |"},
        {u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3‸ | 4 |", u"| a | b |\n|---|---|\n| 1 | ⟦2⟧ |\n| 3 | 4 |"},
        {u"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4‸ |", u"| a | b |\n|---|---|\n| 1 | 2 |\n| ⟦3⟧ | 4 |"},
        {u"| a |  |\n|---|---|\n| 1‸ | 2 |", u"| a | ‸ |\n|---|---|\n| 1 | 2 |"},
    });
}

TEST(ScreenplayInput, ReturnFollowsTheElement)
{
    // A name in capitals after a blank line counts as a cue and gets one newline, so that speech
    // can follow directly. "BANG!", a leading "!" or a leading space rules that out, and the line
    // gets two. At the end of a title page the blank line already there is reused: the caret moves
    // past it and no newline is added.
    expectKeys(ScreenplayInputHandler::newline, {
        {u"INT. HOUSE - DAY‸", u"INT. HOUSE - DAY\n\n‸"},
        {u"INT. HOUSE - DAY\n\nMARY‸", u"INT. HOUSE - DAY\n\nMARY\n‸"},
        {u"Some action.\n\nMARY‸\nHello.", u"Some action.\n\nMARY\n‸\nHello."},
        {u"He runs.\n\nBANG!‸", u"He runs.\n\nBANG!\n\n‸"},
        {u"He runs.\n\n!MARY‸", u"He runs.\n\n!MARY\n\n‸"},
        {u"He runs.\n\n MARY‸", u"He runs.\n\n MARY\n\n‸"},
        {u"He runs.\n\nMA‸RY", u"He runs.\n\nMA\n\n‸RY"},
        {u"He runs‸ fast.", u"He runs\n\n‸ fast."},
        {u"MARY\n(softly)‸", u"MARY\n(softly)\n‸"},
        {u"MARY\nHello.‸", u"MARY\nHello.\n\n‸"},
        {u"He runs.\n‸", u"He runs.\n\n‸"},
        {u"He runs.\n\n‸", u"He runs.\n\n‸"},
        {u"Title: Big‸\n\nINT. HOUSE - DAY", u"Title: Big\n\n‸INT. HOUSE - DAY"},
        {u"Title: Big‸\nAuthor: Me\n\nINT. X - DAY", u"Title: Big\n‸\nAuthor: Me\n\nINT. X - DAY"},
        {u"Title: Big‸", u"Title: Big\n\n‸"},
        {u"Title: Big‸\n", u"Title: Big\n\n‸"},
        {u"Title: B‸ig\n\nINT. X - DAY", u"Title: B\n‸ig\n\nINT. X - DAY"},
    });
}
