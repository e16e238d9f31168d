/*
 * Pins down how a script is parsed, one small text at a time. Most of the element tests go through
 * test::describe, so a row reads like a fixture, while the others look at ranges, the title gap,
 * lookup by location, and the emphases, notes and links of a region. Positions are counted in
 * UTF-16 units from the start of the text, except in descriptions, where they are columns.
 */
#include "FountainDescription.h"

#include "document/screenplay/Screenplay.h"

#include <gtest/gtest.h>

using namespace bw;

namespace {

std::vector<std::string> lines(std::initializer_list<const char*> items)
{
    return {items.begin(), items.end()};
}

// Boneyard ranges follow after all the elements, so a row with a boneyard lists more strings than
// the text has lines.
std::vector<std::string> described(const QString& text)
{
    std::vector<std::string> result;
    for (const QString& item : test::describe(Screenplay::parse(text), text))
        result.push_back(item.toStdString());
    return result;
}

} // namespace

TEST(Screenplay, ElementsOfEachLine)
{
    // Many rows begin with "\n" to put a blank line before the line under test, because context
    // decides the kind: "\nBOB\nHello." gives a cue and dialogue, but "Action.\nBOB\nHi." is
    // action throughout.
    struct Case {
        const char* text;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {"", lines({"blank"})},
        {"INT. HOUSE - DAY\n", lines({"sceneHeading", "blank"})},
        // Title page.
        {"Title: The Orchard\nAuthor: Anon\n\nINT. HOUSE - DAY",
            lines({R"(titleKey mark="Title:"@0)", R"(titleKey mark="Author:"@0)", "blank", "sceneHeading"})},
        {"Hello: world", lines({"action"})},
        {"Title : x", lines({"action"})},
        {"DRAFT DATE: 1 May", lines({R"(titleKey mark="DRAFT DATE:"@0)"})},
        {"Draft date:\n   Draft 2\nContact: me",
            lines({R"(titleKey mark="Draft date:"@0)", "titleValue", R"(titleKey mark="Contact:"@0)"})},
        // Scene headings.
        {"\nint. house\n", lines({"blank", "sceneHeading", "blank"})},
        {"\nINTERIOR HOUSE\n\nMore.", lines({"blank", "action", "blank", "action"})},
        {".SNIPER POV", lines({R"(sceneHeading mark="."@0)"})},
        {"...\n\n.", lines({"action", "blank", "action"})},
        {"\nINT. HOUSE - DAY #12#\n", lines({"blank", R"(sceneHeading scene=" #12#"@16)", "blank"})},
        {".#1#", lines({R"(sceneHeading mark="."@0 scene="#1#"@1)"})},
        {"\nINT. HOUSE #1A# - DAY\n", lines({"blank", "sceneHeading", "blank"})},
        {"\nINT. HOUSE\nShe sits.", lines({"blank", "character", "dialogue"})},
        // Character cues by context.
        {"\nBOB\nHello.", lines({"blank", "character", "dialogue"})},
        {"\nBOB\n\nHello.", lines({"blank", "action", "blank", "action"})},
        {"\nBOB\n\n\nHello.", lines({"blank", "character", "blank", "blank", "action"})},
        {"\nBOB\n", lines({"blank", "character", "blank"})},
        {"\nBOB (cont'd)\nHi.", lines({"blank", "character", "dialogue"})},
        {"\nDuPRAY\nHi.", lines({"blank", "action", "action"})},
        {"\n123\nHi.", lines({"blank", "action", "action"})},
        {"\nSTRA\u00DFE\nHi.", lines({"blank", "action", "action"})},
        {"\n\u00C9MILE\nHi.", lines({"blank", "character", "dialogue"})},
        {"\n  BOB\nHi.", lines({"blank", "action", "action"})},
        {"Action.\nBOB\nHi.", lines({"action", "action", "action"})},
        {"\nBOB ^\nHi.", lines({"blank", R"(character mark=" ^"@3 dual)", "dialogue"})},
        {"\nBOB^  \nHi.", lines({"blank", R"(character mark="^"@3 dual)", "dialogue"})},
        {"@DuPRAY\nHi.", lines({R"(character mark="@"@0)", "dialogue"})},
        {"@McCLANE ^\nHi.", lines({R"(character mark="@"@0 mark=" ^"@8 dual)", "dialogue"})},
        // Inside dialogue.
        {"\nBOB\n(quietly)\n~la la\n  \nStill.\n\nAfter.",
            lines({"blank", "character", "parenthetical", R"(lyric mark="~"@0)", "dialogue", "dialogue", "blank",
                "action"})},
        {"\nBOB\n!Not forced\n> FADE", lines({"blank", "character", "dialogue", "dialogue"})},
        // Transitions, centred text, page breaks, sections, synopses, lyrics, forced action.
        {"\nCUT TO:\n", lines({"blank", "transition", "blank"})},
        {"\nCut to:\n", lines({"blank", "action", "blank"})},
        {"> FADE OUT.", lines({R"(transition mark="> "@0)"})},
        {"> THE END <", lines({R"(centered mark="> "@0 mark=" <"@9)"})},
        {"  >CENTER<  ", lines({R"(centered mark=">"@2 mark="<"@9)"})},
        {">   <", lines({R"(centered mark=">   "@0 mark="<"@4)"})},
        {"===", lines({"pageBreak"})},
        {"=====", lines({"pageBreak"})},
        {"=== act two", lines({R"(synopsis mark="="@0)"})},
        {"= The hero leaves", lines({R"(synopsis mark="= "@0)"})},
        {"### Act II", lines({R"(section level=3 mark="### "@0)"})},
        {"#Act", lines({R"(section level=1 mark="#"@0)"})},
        {"~Some song", lines({R"(lyric mark="~"@0)"})},
        {"!BOB", lines({R"(action mark="!"@0)"})},
        // Boneyards.
        {"/* one\ntwo */", lines({"boneyard", "boneyard", "boneyard-range 1:0-2:6"})},
        {"Hi /* x */", lines({"action", "boneyard-range 1:3-1:10"})},
        {"a /* b\nc\n\nd", lines({"action", "boneyard", "blank", "boneyard", "boneyard-range 1:2-4:1"})},
        {"/**/ /* */", lines({"action", "boneyard-range 1:0-1:4", "boneyard-range 1:5-1:10"})},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(described(text), c.elements) << c.text;
    }
}

TEST(Screenplay, ElementRangesAreWholeLinesUnderEveryTerminator)
{
    // Seven terminators make eight lines, since CR LF counts once and the "\n" after U+2029 ends
    // an empty line of its own. The blanks after "A" belong to its range, {0, 3}, and "B" starts
    // at 5.
    const QString text = QStringLiteral("A  \r\nB\rC\u0085D\u2028E\u2029\n  \n");
    const Screenplay screenplay = Screenplay::parse(text);
    const std::vector<TextRange> expected = test::fountainLines(text);
    ASSERT_EQ(screenplay.elements.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(screenplay.elements[i].range, expected[i]) << i;
    // Stated without the hand-made splitter: a text that ends in a terminator still has an empty
    // last element at its very end.
    EXPECT_EQ(screenplay.elements.back().range, (TextRange{text.size(), 0}));
}

// The gap is the start of the blank line that ends the title page, and it is given only when it
// lies below the length passed in. In the first text the blank line starts at 19, so a length of
// 100 yields 19 and a length of 19 yields nothing.
TEST(Screenplay, TitleGap)
{
    struct Case {
        const char* text;
        qsizetype length;
        std::optional<qsizetype> gap;
    };
    // The length is independent of the text's size: "Title: X\n" has 9 units and its empty last
    // line starts at 9, which a length of 10 admits and a length of 9 does not. Without a title
    // page, or without a blank line after it, there is no gap.
    const Case cases[] = {
        {"Title: X\nAuthor: Y\n\nINT. HOUSE", 100, 19},
        {"Title: X\nAuthor: Y\n\nINT. HOUSE", 19, std::nullopt},
        {"Title: X", 100, std::nullopt},
        {"Title: X\n", 9, std::nullopt},
        {"Title: X\n", 10, 9},
        {"INT. HOUSE\n\nAction.", 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Screenplay::parse(QString::fromUtf8(c.text)).titleGap(c.length), c.gap) << c.text;
}

TEST(Screenplay, ElementAtLocationIncludesTheLineEnd)
{
    const QString text = QStringLiteral("AB\r\nCD\n");
    const Screenplay screenplay = Screenplay::parse(text);
    struct Case {
        qsizetype location;
        std::optional<TextRange> line;
    };
    // The lines are {0, 2}, {4, 2} and {7, 0}. Location 2, just before the CR, still belongs to
    // the first line, while 3 lies between CR and LF and belongs to none. The empty last line is
    // found at 7, and positions outside the text find nothing.
    const Case cases[] = {
        {0, TextRange{0, 2}},
        {2, TextRange{0, 2}},
        {3, std::nullopt},
        {4, TextRange{4, 2}},
        {6, TextRange{4, 2}},
        {7, TextRange{7, 0}},
        {8, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Case& c : cases) {
        const Screenplay::Element* element = screenplay.element(c.location);
        EXPECT_EQ(element ? std::optional(element->range) : std::nullopt, c.line) << c.location;
    }
}

TEST(Screenplay, Emphases)
{
    struct Case {
        const char* text;
        std::vector<Screenplay::Emphasis> runs;
    };
    // A run is its range with the marks included, the number of marks on one side, and three
    // flags: the first for two or three asterisks, the second for one or three, the last for
    // underscores. In "a *b* and _c_" the runs are {2, 3} and {10, 3}. The rows without runs have
    // escaped marks, underscores inside a word, an opener before a space, and marks with nothing
    // between them.
    const Case cases[] = {
        {"*word*", {{{0, 6}, 1, false, true, false}}},
        {"**word**", {{{0, 8}, 2, true, false, false}}},
        {"***x***", {{{0, 7}, 3, true, true, false}}},
        {"_under_", {{{0, 7}, 1, false, false, true}}},
        {"a *b* and _c_", {{{2, 3}, 1, false, true, false}, {{10, 3}, 1, false, false, true}}},
        {"\\*not\\*", {}},
        {"snake_case_name", {}},
        {"* not *", {}},
        {"**", {}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Screenplay::emphases(text, {0, text.size()}), c.runs) << c.text;
    }
}

TEST(Screenplay, EmphasesNotesAndLinksStayInTheirRange)
{
    const QString text = QStringLiteral("*a* [[n1]] [x](y.html)\n*b* [[n2]] [[open\nclose]] [z](w)");
    // The second line starts at 23, after the 22 units of the first and its "\n". Results keep
    // positions in the whole text and do not restart at 0 with the region.
    const TextRange second{23, text.size() - 23};
    EXPECT_EQ(
        Screenplay::emphases(text, second), (std::vector<Screenplay::Emphasis>{{{23, 3}, 1, false, true, false}}));
    // "[[open\nclose]]" is missing from the result because a note does not cross a line break.
    EXPECT_EQ(Screenplay::notes(text, second), (std::vector<TextRange>{{27, 6}}));
    // A link holds its whole range and then that of its label: "[z](w)" is {49, 6} and the "z" is
    // {50, 1}.
    EXPECT_EQ(Screenplay::links(text, second), (std::vector<Screenplay::Link>{{{49, 6}, {50, 1}}}));
    EXPECT_EQ(Screenplay::links(text, {0, 23}), (std::vector<Screenplay::Link>{{{11, 11}, {12, 1}}}));
}
