/*
 * Checks how HiddenMarkdown turns a styling result and its text into a map of hidden runs, atoms,
 * dividers and gaps, and how that map answers for the caret, selections and edits. Some maps come
 * from the real styler through styledMap; others come from results put together with
 * ResultBuilder, which makes the ranges exact. Edit cases go through expectEdits, where
 * std::nullopt means that the edit goes ahead as typed and a ProposedChange takes its place. The
 * last tests follow a space typed at the end of a styled span, from leavingStyle through repeated
 * calls of continuing, each of which needs the pending style the call before it gave.
 */
#include "engine/HiddenMarkdown.h"

#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using Edit = ProposedChange;

// Copies a list of the map into a plain vector, so that it can be compared with a braced list of
// expected ranges whatever container the map uses.
template <typename List> std::vector<typename List::value_type> listed(const List& list)
{
    return {list.begin(), list.end()};
}

// Results built by hand, as the passes would record them.
struct ResultBuilder {
    StylingResult result;

    // The length covers the whole span with its markers, while open and close are the lengths of
    // the markers at its two ends. In "a **dark** b", span(2, 8, 2, 2) marks 2 … 4 and 8 … 10 as
    // markers and leaves "dark" between them.
    ResultBuilder& span(qsizetype location, qsizetype length, qsizetype open, qsizetype close)
    {
        result.recordDelimiters({location, length}, open, close);
        return *this;
    }
    ResultBuilder& hidden(qsizetype location, qsizetype length)
    {
        result.hiddenRanges.push_back({location, length});
        return *this;
    }
    // Records the image alone and hides nothing: a case that needs the source hidden as well calls
    // hidden with the same range. The URL matters, since a block formula is recorded as an image
    // too and differs here by its scheme.
    ResultBuilder& picture(qsizetype location, qsizetype length, const char* url = "file:///p.png")
    {
        result.images.push_back({{location, length}, QUrl(QString::fromLatin1(url)), {10, 10}});
        return *this;
    }
    // The length takes in the line feed after the divider, so "---\n" is 4 long. The same range
    // goes into both lists, because a divider's source is hidden as well.
    ResultBuilder& thematicBreak(qsizetype location, qsizetype length)
    {
        result.hiddenRanges.push_back({location, length});
        result.thematicBreaks.push_back({location, length});
        return *this;
    }
    ResultBuilder& code(qsizetype location, qsizetype length)
    {
        result.codeRanges.push_back({location, length});
        return *this;
    }
};

// The map of a text as the styler hides it.
HiddenMarkdown styledMap(const QString& text)
{
    // The stores and the styler end with this function, so the map it returns has to stand without
    // them.
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    return HiddenMarkdown(test::style(styler, text).result, text);
}

TEST(HiddenMarkdown, BuildsRunsAndAtomsFromTheResult)
{
    // "[^1]: " label at a line start; "[^1]" reference in text; touching hidden ranges; a
    // picture inside a hidden range; a divider with its line feed.
    const QString text = QStringLiteral("[^1]: note\nab[^1]cd\n![p](p.png)\n---\nend");
    // The footnote label has an opening marker of 2 and a closing one of 3, which fill its whole
    // length of 5: nothing in it stays visible. The reference at 13 keeps its "1" visible between
    // markers of 2 and 1.
    ResultBuilder b;
    b.span(0, 5, 2, 3).span(13, 4, 2, 1).hidden(17, 1).hidden(18, 1).hidden(20, 12).picture(20, 11);
    b.thematicBreak(32, 4);
    const HiddenMarkdown map(b.result, text);
    // Neither footnote span counts as a pair: the label becomes a run and the reference an atom.
    EXPECT_EQ(map.pairs.size(), 0u);
    // The break was recorded as {32, 4}, but its line feed is no part of the divider. That line
    // feed stays hidden and turns up below as the run {35, 1}.
    EXPECT_EQ(listed(map.dividers), (std::vector<TextRange>{{32, 3}}));
    EXPECT_EQ(listed(map.atoms), (std::vector<TextRange>{{13, 4}, {20, 11}, {32, 3}}));
    // The label run grows over its space; hidden ranges that touch join; atoms are cut out.
    EXPECT_EQ(listed(map.runs), (std::vector<TextRange>{{0, 6}, {17, 2}, {31, 1}, {35, 1}}));
    // The divider is listed here, while the picture at 20 is an atom without being in this list.
    EXPECT_EQ(listed(map.blockOnly), (std::vector<TextRange>{{32, 3}}));
}

TEST(HiddenMarkdown, CaretComesToRestBesideHiddenMarkup)
{
    // The direction of a move comes from comparing proposed with previous: a smaller previous
    // means moving right, a larger one moving left, and equal values stand for a click.
    struct Case {
        const char* name;
        QString text;
        qsizetype proposed;
        qsizetype previous;
        qsizetype expected;
    };
    // In "a **bold** b" the closing asterisks fill 8 … 10, and the caret looks the same at either
    // end of them. An arrow key therefore has to pass the run and one visible character too, or it
    // would seem stuck: from 8 it goes to 11, from 10 to 7. A click has no direction and rests at
    // the run's end, as in the link, whose hidden part is 7 … 22.
    const Case cases[] = {
        // "a **bold** b": right arrow from "d" crosses only the hidden "**".
        {"right arrow at the end of a bold span", QStringLiteral("a **bold** b"), 9, 8, 11},
        {"left arrow into the closing asterisks", QStringLiteral("a **bold** b"), 9, 10, 7},
        {"click inside a link's hidden destination", QStringLiteral("a [link](http://x.org) b"), 12, 12, 22},
        {"click on a heading mark", QStringLiteral("## Title"), 1, 1, 3},
        {"paragraph gap, moving right", QStringLiteral("one\n\ntwo"), 4, 3, 5},
        {"paragraph gap, moving left", QStringLiteral("one\n\ntwo"), 4, 5, 3},
        // Down from the line above lands in the gap: the caret rests past the heading's mark, where
        // a click puts it, so that the next letter is typed into the heading.
        {"paragraph gap, moving down onto a heading", QStringLiteral("one\n\n## Two"), 4, 3, 8},
        {"visible text is left alone", QStringLiteral("a **bold** b"), 5, 4, 5},
    };
    for (const Case& c : cases) {
        const HiddenMarkdown map = styledMap(c.text);
        EXPECT_EQ(map.caret(c.proposed, c.previous), c.expected) << c.name;
    }
}

TEST(HiddenMarkdown, ParagraphGapsAreNoGapsBesideBlocksInCodeOrWhenLiteral)
{
    const QString text = QStringLiteral("one\n\ntwo");
    // Position 4 is the empty line between two paragraphs in plain text, the one case here that is
    // a gap. Each check below changes a single condition: literal display, code around it, a
    // picture or a divider beside it, or a second blank line.
    EXPECT_TRUE(HiddenMarkdown(StylingResult{}, text).isParagraphGap(4));
    EXPECT_FALSE(HiddenMarkdown(StylingResult{}, text, true).isParagraphGap(4));
    EXPECT_FALSE(HiddenMarkdown(ResultBuilder().code(0, 8).result, text).isParagraphGap(4));
    EXPECT_FALSE(HiddenMarkdown(ResultBuilder().picture(5, 3).result, text).isParagraphGap(4));
    EXPECT_FALSE(
        HiddenMarkdown(ResultBuilder().thematicBreak(0, 4).result, QStringLiteral("---\n\ntwo")).isParagraphGap(4));
    EXPECT_FALSE(HiddenMarkdown(StylingResult{}, QStringLiteral("one\n\n\ntwo")).isParagraphGap(4));
}

// Queries look only at the entries that start within the longest entry's length before them: a
// long styled span, a long formula, a long code block and entries far from the position must
// give every answer a scan of every entry gives.
TEST(HiddenMarkdown, QueriesNearAPositionAnswerAsAScanOfEveryEntry)
{
    QString longSpan;
    for (int i = 0; i < 30; ++i)
        longSpan += QStringLiteral("word *in* ");
    const QString text = QStringLiteral("# Title\n\n**") + longSpan
        + QStringLiteral("end**\n\nSee[^1] and $x^2 + y^2$ and `code` ![p](p.png)\n\n---\n\n```\none\n\ntwo\n")
        + longSpan + QStringLiteral("\n```\n\n[link](http://x) ~~gone~~ **b** _i_\n\n[^1]: A note.\n");
    // The same text is asked about through two maps, which differ in how far back their queries
    // look.
    const HiddenMarkdown near = styledMap(text);
    // These two checks make sure that the text really holds a long span and a long code block. The
    // repeated words come to 30 × 10 = 300 characters, so both should pass 200; with short entries
    // the comparison below would prove little.
    ASSERT_GT(near.longestPair, 200);
    ASSERT_GT(near.longestCode, 200);
    HiddenMarkdown everything = near;
    // With the longest lengths set to the size of the text, no entry starts too far back to be
    // looked at, so this copy scans them all.
    everything.longestAtom = everything.longestPair = everything.longestCode = text.size();

    const qsizetype length = text.size();
    // The end of the text is a caret position as well, hence <= and not <.
    for (qsizetype p = 0; p <= length; ++p) {
        SCOPED_TRACE(p);
        const TextRange caret{p, 0};
        // Asks about the same position as reached from the left and from the right, since the
        // answer depends on the direction.
        EXPECT_EQ(near.caret(p, p - 1), everything.caret(p, p - 1));
        EXPECT_EQ(near.caret(p, p + 1), everything.caret(p, p + 1));
        EXPECT_EQ(near.isParagraphGap(p), everything.isParagraphGap(p));
        EXPECT_EQ(near.newlinePoint(p), everything.newlinePoint(p));
        EXPECT_EQ(near.leavingStyle(QStringLiteral(" "), caret, caret),
            everything.leavingStyle(QStringLiteral(" "), caret, caret));
        EXPECT_EQ(near.closingStyle(QStringLiteral("*"), caret), everything.closingStyle(QStringLiteral("*"), caret));
        EXPECT_EQ(near.edit(caret, QStringLiteral("x"), caret), everything.edit(caret, QStringLiteral("x"), caret));
        if (const auto run = near.run(p)) {
            EXPECT_EQ(near.rest(*run), everything.rest(*run));
        }
        for (const qsizetype span : {1, 7, 40}) {
            // Near the end a span of 7 or 40 would reach past the text, so it is cut to what is
            // left; at the very end it becomes empty.
            const TextRange range = TextRange{p, span}.clampedTo(length);
            EXPECT_EQ(near.selection(range), everything.selection(range));
            EXPECT_EQ(near.edit(range, QString(), range), everything.edit(range, QString(), range));
            EXPECT_EQ(near.edit(range, QStringLiteral("y"), range), everything.edit(range, QStringLiteral("y"), range));
        }
        // This is the shape of a backspace, with the removed character before the caret, which
        // needs a character there. The check after it has the shape of a forward delete, with the
        // removed character behind the caret.
        if (p > 0) {
            EXPECT_EQ(near.edit({p - 1, 1}, QString(), caret), everything.edit({p - 1, 1}, QString(), caret));
        }
        if (p < length) {
            EXPECT_EQ(near.edit({p, 1}, QString(), caret), everything.edit({p, 1}, QString(), caret));
        }
        // Stops at the first position that differs, as one wrong entry would otherwise fail at
        // many positions in a row. The trace above names the position.
        if (::testing::Test::HasFailure())
            return;
    }
}

TEST(HiddenMarkdown, AtomsAreCrossedAndSelectedWhole)
{
    // "see[^1] more": the reference is one atom.
    const QString text = QStringLiteral("see[^1] more");
    // The atom is 3 … 7. The builder is gone after this declaration, so the map has to keep what
    // it needs from the result.
    const HiddenMarkdown map(ResultBuilder().span(3, 4, 2, 1).result, text);
    EXPECT_EQ(map.caret(5, 3), 7);
    EXPECT_EQ(map.caret(5, 7), 3);
    // A selection end that falls inside the atom moves outwards. Here the end goes from 5 to 7; in
    // the next check the start goes from 5 back to 3 while the end stays at 9, which gives a
    // length of 6. A selection that already fits the atom is unchanged.
    EXPECT_EQ(map.selection({0, 5}), (TextRange{0, 7}));
    EXPECT_EQ(map.selection({5, 4}), (TextRange{3, 6}));
    EXPECT_EQ(map.selection({3, 4}), (TextRange{3, 4}));
}

TEST(HiddenMarkdown, ScreenplayTitleGapIsSteppedOver)
{
    const QString text = QStringLiteral("Title: A\n\n\nINT. HOUSE");
    // The title ends at 8 and the gap is the empty line at 9, which is passed in as the last
    // argument. Moving on from 8 gives 10 and moving back from 10 gives 8. The literal map at the
    // end of the test lets the caret rest at 9.
    const HiddenMarkdown map(StylingResult{}, text, false, true, 9);
    EXPECT_EQ(map.caret(9, 8), 10);
    EXPECT_EQ(map.caret(9, 10), 8);
    EXPECT_EQ(HiddenMarkdown(StylingResult{}, text, true, true, 9).caret(9, 8), 9);
}

// One edit as the editor proposes it, with the map's answer. An expected change of length 0 with
// no text is not the same as std::nullopt: the first swallows the edit, the second lets it
// through.
struct EditCase {
    const char* name;
    QString text;
    StylingResult result;
    TextRange range;
    QString replacement;
    // The selection before the edit. For a deletion of one character it tells a backspace, with
    // the caret at the end of the range, from a forward delete, with the caret at its start.
    TextRange selection;
    std::optional<Edit> expected;
    // Last and with a default, so that cases outside screenplays can leave it out.
    bool keepsLineMarks = false;
};

void expectEdits(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        const HiddenMarkdown map(c.result, c.text, false, c.keepsLineMarks);
        const auto answer = map.edit(c.range, c.replacement, c.selection);
        EXPECT_EQ(answer, c.expected) << c.name;
    }
}

// The change an edit case expects. The caret counts in the text after the change: putting "\na" in
// at 11 leaves it at 13.
Edit at(qsizetype location, qsizetype length, const QString& replacement, qsizetype caret)
{
    return ProposedChange::replacing({location, length}, replacement, caret);
}

TEST(HiddenMarkdown, DeletingAcrossHiddenMarkup)
{
    // "a\n![p](p.png)\nb": the picture line 2 … 13 stands alone.
    const QString picture = QStringLiteral("a\n![p](p.png)\nb");
    const StylingResult placed = ResultBuilder().hidden(2, 11).picture(2, 11).result;
    // "x [link](http://y) z": the hidden destination 7 … 18.
    const QString link = QStringLiteral("x [link](http://y) z");
    // The opening marker is "[" and the closing one is the 11 characters from 7 to 18, which hold
    // the destination. A backspace at 18 therefore skips back to the "k" at 6.
    const StylingResult linked = ResultBuilder().span(2, 16, 1, 11).result;
    // The same ranges as the picture's, but with a formula's URL. Here a backspace at 2 is
    // swallowed, which keeps the line feed that separates the formula from the text above it.
    const StylingResult formula = ResultBuilder().hidden(2, 11).picture(2, 11, "brellonwick-math:/1").result;
    // What a deletion takes depends on what the hidden run is. A heading mark goes as a whole, but
    // a table row's pipe stays and the line feed before it goes. Where a selection cuts into
    // styled words, the markers of the halves that remain are put back: removing 3 … 9 from
    // "**ab** *cd*" puts in "***", the closing "**" and the opening "*", and leaves "**a***d*".
    std::vector<EditCase> cases{
        {"backspace after a picture deletes its source", picture, placed, {12, 1}, {}, {13, 0}, at(2, 11, {}, 2)},
        {"delete before a picture deletes its source", picture, placed, {2, 1}, {}, {2, 0}, at(2, 11, {}, 2)},
        {"backspace after a link destination deletes the letter before it", link, linked, {17, 1}, {}, {18, 0},
            at(6, 1, {}, 6)},
        {"backspace after a heading mark deletes the whole mark", QStringLiteral("## T"),
            ResultBuilder().hidden(0, 3).result, {2, 1}, {}, {3, 0}, at(0, 3, {}, 0)},
        {"backspace before a table row's pipe deletes the character before the run", QStringLiteral("a\n|x|"),
            ResultBuilder().hidden(2, 1).result, {2, 1}, {}, {3, 0}, at(1, 1, {}, 1)},
        {"backspace after the blank line between paragraphs joins them", QStringLiteral("one\n\ntwo"), {}, {4, 1}, {},
            {5, 0}, at(3, 2, {}, 3)},
        {"backspace on a blank line inside code removes one line feed", QStringLiteral("one\n\ntwo"),
            ResultBuilder().code(0, 8).result, {4, 1}, {}, {5, 0}, std::nullopt},
        {"deleting the word of a bold paragraph takes the asterisks and the blank line",
            QStringLiteral("**word**\n\nnext"), ResultBuilder().span(0, 8, 2, 2).result, {2, 4}, {}, {2, 4},
            at(0, 10, {}, 0)},
        {"deleting across two styled words keeps both cut markers", QStringLiteral("**ab** *cd*"),
            ResultBuilder().span(0, 6, 2, 2).span(7, 4, 1, 1).result, {3, 6}, {}, {3, 6},
            at(3, 6, QStringLiteral("***"), 3)},
        {"deleting from before bold's markers into its word leaves the caret where the letters were",
            QStringLiteral("x **ab** y"), ResultBuilder().span(2, 6, 2, 2).result, {2, 3}, {}, {2, 3},
            at(2, 3, QStringLiteral("**"), 4)},
        {"plain text goes as typed", QStringLiteral("plain"), {}, {1, 1}, {}, {2, 0}, std::nullopt},
        {"backspace below a non-blank line at a block formula does nothing", picture, formula, {1, 1}, {}, {2, 0},
            at(2, 0, {}, 2)},
        {"screenplay: backspace after a line mark deletes the line break and the mark", QStringLiteral("a\n\n.B"),
            ResultBuilder().hidden(3, 1).result, {3, 1}, {}, {4, 0}, at(1, 3, {}, 1), true},
        {"screenplay: after two blank lines the mark stays", QStringLiteral("a\n\n\n.B"),
            ResultBuilder().hidden(4, 1).result, {4, 1}, {}, {5, 0}, at(2, 2, {}, 2), true},
    };
    expectEdits(cases);
}

TEST(HiddenMarkdown, TypingOverASelectionThatCutsASpanKeepsItsMarkersAroundTheWord)
{
    const QString bold = QStringLiteral("a **dark** b");
    const StylingResult emphasised = ResultBuilder().span(2, 8, 2, 2).result;
    // Each selection takes one end of the span and leaves the other, so the marker it covers has
    // to come back or the remaining one would have no partner. Which side of it the new word goes
    // on depends on where the selection starts: 2 … 8 gives "**light", inside the span, while 0 …
    // 6 gives "Z**", in front of what is left of it.
    std::vector<EditCase> cases{
        {"a selection from the opening markers keeps them in front", bold, emphasised, {2, 6}, QStringLiteral("light"),
            {2, 6}, at(2, 6, QStringLiteral("**light"), 9)},
        {"a selection to the closing markers keeps them behind", bold, emphasised, {4, 6}, QStringLiteral("light"),
            {4, 6}, at(4, 6, QStringLiteral("light**"), 9)},
        {"a selection from before the span types outside it", bold, emphasised, {0, 6}, QStringLiteral("Z"), {0, 6},
            at(0, 6, QStringLiteral("Z**"), 1)},
        {"code keeps its backtick in front", QStringLiteral("a `code` b"), ResultBuilder().span(2, 6, 1, 1).result,
            {2, 5}, QStringLiteral("data"), {2, 5}, at(2, 5, QStringLiteral("`data"), 7)},
    };
    expectEdits(cases);
}

// A selection of all of a span's words, from before its hidden opening markers to after its
// hidden closing ones as the caret rests there, is typed over inside the span: a link keeps its
// address. So is one that takes the spaces after the words too, as a word move does. A selection
// that takes other visible text beside the span, a deletion or a line break goes as before.
TEST(HiddenMarkdown, TypingOverAllOfASpansWordsKeepsTheSpan)
{
    // "See [the harbour](https://example.com/h) today.": "[" at 4, the address 16 … 40.
    const QString link = QStringLiteral("See [the harbour](https://example.com/h) today.");
    // The markers take 1 + 24 of the 36 characters and leave the 11 of "the harbour" visible.
    const StylingResult linked = ResultBuilder().span(4, 36, 1, 24).result;
    const QString address = QStringLiteral("](https://example.com/h)");
    const QString bold = QStringLiteral("a **dark** b");
    const StylingResult emphasised = ResultBuilder().span(2, 8, 2, 2).result;
    const QString bay = QStringLiteral("a bay");
    // The caret lands behind the new words and before the closing marker, so that typing goes on
    // inside the span: from 4, one bracket and five letters give 10. The plain space before the
    // link counts as other text and the link goes, but the space after it does not. With {9, 37}
    // the opening bracket lies outside the selection, so the address has to stay for it.
    std::vector<EditCase> cases{
        {"a link's words from before its bracket to after its address", link, linked, {4, 36}, bay, {4, 36},
            at(4, 36, QStringLiteral("[a bay") + address, 10)},
        {"a link's words from after its bracket", link, linked, {5, 35}, bay, {5, 35}, at(5, 35, bay + address, 10)},
        {"a link's words and the space after them", link, linked, {4, 37}, bay, {4, 37},
            at(4, 37, QStringLiteral("[a bay") + address, 10)},
        {"a link's words and a plain word after it", link, linked, {9, 37}, bay, {9, 37}, at(9, 37, bay + address, 14)},
        {"a plain space before a link and its words", link, linked, {3, 37}, bay, {3, 37}, at(3, 37, bay, 8)},
        {"a deletion of a link's words takes the link", link, linked, {4, 36}, {}, {4, 36}, at(4, 36, {}, 4)},
        {"a line break over a link's words", link, linked, {4, 36}, QStringLiteral("\n"), {4, 36},
            at(4, 36, QStringLiteral("\n"), 5)},
        {"bold from before its opening to after its closing markers", bold, emphasised, {2, 8}, QStringLiteral("light"),
            {2, 8}, at(2, 8, QStringLiteral("**light**"), 9)},
        {"bold and a plain word before it", bold, emphasised, {0, 10}, QStringLiteral("Z"), {0, 10},
            at(0, 10, QStringLiteral("Z"), 1)},
        {"bold inside emphasis", QStringLiteral("a ***dark*** b"),
            ResultBuilder().span(2, 10, 1, 1).span(3, 8, 2, 2).result, {2, 10}, QStringLiteral("light"), {2, 10},
            at(2, 10, QStringLiteral("***light***"), 10)},
        {"strikethrough", QStringLiteral("a ~~old~~ b"), ResultBuilder().span(2, 7, 2, 2).result, {2, 7},
            QStringLiteral("new"), {2, 7}, at(2, 7, QStringLiteral("~~new~~"), 7)},
    };
    expectEdits(cases);
}

TEST(HiddenMarkdown, TypingBesideBlocksAndAboveDividers)
{
    const QString picture = QStringLiteral("![p](p.png)");
    const StylingResult placed = ResultBuilder().hidden(0, 11).picture(0, 11).result;
    // A picture is shown as a block while it is alone on its line, so a letter beside it gets a
    // line of its own. The hyphen divider is changed because Markdown reads a line of hyphens
    // right under a paragraph as the underline of a heading. A line of asterisks has no such
    // reading, and a space leaves the line above blank, so those two edits go through.
    std::vector<EditCase> cases{
        {"a letter after a picture alone on its line starts a new line", picture, placed, {11, 0}, QStringLiteral("a"),
            {11, 0}, at(11, 0, QStringLiteral("\na"), 13)},
        {"a letter before it ends its own line", picture, placed, {0, 0}, QStringLiteral("a"), {0, 0},
            at(0, 0, QStringLiteral("a\n"), 1)},
        {"a line feed after it is left alone", picture, placed, {11, 0}, QStringLiteral("\n"), {11, 0}, std::nullopt},
        {"a word typed above a hyphen divider turns it into asterisks", QStringLiteral("\n---\nend"),
            ResultBuilder().thematicBreak(1, 4).result, {0, 0}, QStringLiteral("word"), {0, 0},
            at(0, 4, QStringLiteral("word\n***"), 4)},
        {"an asterisk divider stays", QStringLiteral("\n***\nend"), ResultBuilder().thematicBreak(1, 4).result, {0, 0},
            QStringLiteral("word"), {0, 0}, std::nullopt},
        {"a blank line above a divider stays", QStringLiteral("\n\n---\n"), ResultBuilder().thematicBreak(2, 4).result,
            {0, 0}, QStringLiteral(" "), {0, 0}, std::nullopt},
    };
    expectEdits(cases);
}

TEST(HiddenMarkdown, EditsPastTheEndAreRefused)
{
    const HiddenMarkdown map(StylingResult{}, QStringLiteral("ab"));
    // The range ends at 6 in a text of 2, and the map answers with no change of its own.
    EXPECT_EQ(map.edit({1, 5}, {}, {1, 0}), std::nullopt);
}

TEST(HiddenMarkdown, SpacesAtTheEndOfAStyledSpanGoBehindItsMarkers)
{
    // "a ***b*** c": bold inside italic, both closing at 6.
    const QString nested = QStringLiteral("a ***b*** c");
    const HiddenMarkdown map(ResultBuilder().span(2, 7, 1, 1).span(3, 5, 2, 2).result, nested);
    // The inner markers end at 8 and the outer one at 9. Both close right behind the "b", so a
    // newline has to pass all three asterisks or it would split the span.
    EXPECT_EQ(map.newlinePoint(6), 9);
    const auto leaving = map.leavingStyle(QStringLiteral(" "), {6, 0}, {6, 0});
    ASSERT_TRUE(leaving);
    EXPECT_EQ(leaving->first, at(9, 0, QStringLiteral(" "), 10));
    // The pending style holds the range of the three asterisks that were passed, 6 … 9, and the
    // caret behind the new space. Both are needed to move the markers later.
    EXPECT_EQ(leaving->second, (HiddenMarkdown::PendingStyle{{6, 3}, 10}));

    // A tab does not leave the style, nor does a space before the "b" at 5, where the span is not
    // yet at its end. In a literal map the markers are visible, so nothing has to be passed.
    EXPECT_FALSE(map.leavingStyle(QStringLiteral("\t"), {6, 0}, {6, 0}));
    EXPECT_FALSE(map.leavingStyle(QStringLiteral(" "), {5, 0}, {5, 0}));
    const HiddenMarkdown literal(ResultBuilder().span(3, 5, 2, 2).result, nested, true);
    EXPECT_FALSE(literal.leavingStyle(QStringLiteral(" "), {6, 0}, {6, 0}));
}

TEST(HiddenMarkdown, ANewlineGoesPastHiddenMarkupThatEndsItsLine)
{
    // A callout header's closing bracket is hidden at the end of its line.
    const HiddenMarkdown callout = styledMap(QStringLiteral("> [!NOTE]\n> Bridge closed."));
    // The bracket at 8 is hidden and the line feed follows at 9. A newline put in at 8 would carry
    // the bracket to the next line and break the header.
    EXPECT_EQ(callout.newlinePoint(8), 9);
    // A space there is no space at the end of a styled span.
    EXPECT_FALSE(callout.leavingStyle(QStringLiteral(" "), {8, 0}, {8, 0}));

    const HiddenMarkdown ending(ResultBuilder().hidden(4, 2).result, QStringLiteral("abcd{}\nef"));
    EXPECT_EQ(ending.newlinePoint(4), 6);
    // Here the hidden part is followed by visible text on the same line, so the point stays where
    // it was.
    const HiddenMarkdown followed(ResultBuilder().hidden(2, 2).result, QStringLiteral("ab{}cd"));
    EXPECT_EQ(followed.newlinePoint(2), 2);
}

TEST(HiddenMarkdown, AColonAfterAFootnoteReferenceAtALineStartStaysOnItsLine)
{
    const HiddenMarkdown map = styledMap(QStringLiteral("[^1]"));
    ASSERT_EQ(listed(map.atoms), (std::vector<TextRange>{{0, 4}}));
    // The colon turns the reference into the label of a footnote definition, which needs both on
    // one line. Any line feed put in between would prevent that, whereas the "x" below is plain
    // text and gets its own line.
    EXPECT_EQ(map.edit({4, 0}, QStringLiteral(":"), {4, 0}), std::nullopt);
    EXPECT_EQ(map.edit({4, 0}, QStringLiteral("x"), {4, 0}), at(4, 0, QStringLiteral("\nx"), 6));
}

TEST(HiddenMarkdown, HeldMarkersMoveBehindTheNextWord)
{
    // "**b**": a space at 3 goes after the asterisks, a second extends the hold, a letter moves them.
    QString text = QStringLiteral("**b**");
    const HiddenMarkdown map = styledMap(text);
    auto first = map.leavingStyle(QStringLiteral(" "), {3, 0}, {3, 0});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, at(5, 0, QStringLiteral(" "), 6));
    // The answers are not applied to the text, so the test makes each change by hand; continuing
    // has to be given the text as it stands before the next character.
    text.insert(5, QStringLiteral(" "));

    // continuing needs no map: it works from the pending style and the current text. The caret has
    // to be where that style left it, here at 6.
    auto second = HiddenMarkdown::continuing(first->second, QStringLiteral(" "), {6, 0}, text);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->first, at(6, 0, QStringLiteral(" "), 7));
    ASSERT_TRUE(second->second);
    text.insert(6, QStringLiteral(" "));

    const auto word = HiddenMarkdown::continuing(*second->second, QStringLiteral("c"), {7, 0}, text);
    ASSERT_TRUE(word);
    // The text is "**b**" and two spaces. Replacing 3 … 7, the asterisks and both spaces, gives
    // "**b  c**", with the caret at 6, behind the "c" and inside the span. The markers are then
    // back in place, so no style is pending any more.
    EXPECT_EQ(word->first, at(3, 4, QStringLiteral("  c**"), 6));
    EXPECT_EQ(word->second, std::nullopt);

    // A line break ends the hold, and so does a caret that is not at 7, where the second space
    // left it.
    EXPECT_FALSE(HiddenMarkdown::continuing(*second->second, QStringLiteral("\n"), {7, 0}, text));
    EXPECT_FALSE(HiddenMarkdown::continuing(*second->second, QStringLiteral("c"), {2, 0}, text));
}

TEST(HiddenMarkdown, HeldMarkerTextHoldsAMarker)
{
    struct Case {
        const char* held;
        const char* marker;
        bool holds;
    };
    // Three asterisks are italic and bold together and so hold both "*" and "**", but two are bold
    // alone and hold no "*". The characters have to match as well, so "___" holds no asterisk, and
    // an empty marker is not held.
    const Case cases[] = {{"**", "**", true}, {"***", "*", true}, {"***", "**", true}, {"**", "*", false},
        {"___", "*", false}, {"**", "", false}, {"~~", "~~", true}};
    for (const Case& c : cases)
        EXPECT_EQ(
            HiddenMarkdown::PendingStyle::holds(QString::fromLatin1(c.held), QString::fromLatin1(c.marker)), c.holds)
            << c.held << " " << c.marker;
}

} // namespace
} // namespace bw
