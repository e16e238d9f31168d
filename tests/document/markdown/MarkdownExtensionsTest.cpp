/*
 * Exercises functions that locate and rewrite callout headers and comment spans in Markdown text.
 * Tests mostly run tables of literal inputs against exact results, and print the failing input or
 * location with each mismatch. Positions are offsets into the QString, and ranges are written as
 * start and length, so changing a sample text means recounting the numbers that go with it. Ranges
 * to be skipped, such as code, are passed in by the caller; the tests build them by hand.
 */
#include "document/markdown/MarkdownExtensions.h"

#include "text/Regex.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownExtensions;

TEST(MarkdownExtensions, CalloutHeaders)
{
    const struct {
        const char* line;
        // When this is false no match is expected, and the type and title are not compared. Three
        // spaces of indent still give a header, while four do not.
        bool header;
        const char* type;
        const char* title;
    } cases[] = {
        {"> [!NOTE]", true, "NOTE", ""},
        {"   > [!note]+ Title", true, "note", "Title"},
        {">[!my-type]-\tFolded title", true, "my-type", "Folded title"},
        {"    > [!note]", false, "", ""},
        {"> [! note]", false, "", ""},
        {"> [!1x]", false, "", ""},
        {"[!note]", false, "", ""},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        const auto match = calloutPattern().firstMatch(line, {0, line.size()});
        // The assertion ends the test at the first row that disagrees, so the captures below are
        // read only for rows expected to match. Capture 2 keeps the type's letter case as written.
        ASSERT_EQ(match.has_value(), c.header) << c.line;
        if (match) {
            EXPECT_EQ(match->captured(line, 2).toStdString(), c.type) << c.line;
            EXPECT_EQ(match->captured(line, 3).toStdString(), c.title) << c.line;
        }
    }
}

TEST(MarkdownExtensions, ToggleFoldFlipsTheSignAndKeepsTheCaretOnItsCharacter)
{
    // The lines begin at offsets 0, 12, 19, 37 and 50, and the table below depends on that layout.
    const QString text = QStringLiteral("> [!tip] Hi\n> body\n> [!note]- Folded\n> [!x]+ Open\n> plain quote");
    const struct {
        // Offset 11 is the newline ending the first line, and it still selects that line's header.
        qsizetype location;
        qsizetype caret;
        // Holds the replaced range, the new text and the resulting caret. Swapping a sign, as at
        // {28, 1}, keeps the length, so a caret at 30 stays there.
        std::optional<ProposedChange> expected;
    } cases[] = {
        // No sign: "-" goes in after the "]"; a caret after the header moves on by one.
        {3, 15, ProposedChange::replacing({8, 0}, QStringLiteral("-"), 16)},
        {11, 2, ProposedChange::replacing({8, 0}, QStringLiteral("-"), 2)},
        {20, 30, ProposedChange::replacing({28, 1}, QStringLiteral("+"), 30)},
        {40, 0, ProposedChange::replacing({43, 1}, QStringLiteral("-"), 0)},
        // Only the line of the location counts.
        {14, 14, std::nullopt},
        {55, 55, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toggleFold(text, c.location, c.caret), c.expected) << c.location;
}

TEST(MarkdownExtensions, PlainCallouts)
{
    const struct {
        const char* text;
        // When true, a span carrying the type in lower case precedes the bold title. Without a
        // title, the type itself is used with only its first letter in upper case, so NOTE becomes
        // Note.
        bool tagged;
        const char* expected;
    } cases[] = {
        {"> [!Warning]- Mind the gap", false, "> **Mind the gap**"},
        {"> [!Warning]- Mind the gap", true, "> <span data-callout=\"warning\"></span>**Mind the gap**"},
        {"> [!tip]\n> body", false, "> **Tip**\n> body"},
        {"> [!NOTE]\n\n>[!my-type]", false, "> **Note**\n\n>**My-type**"},
        {"no callouts > here", false, "no callouts > here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainCallouts(QString::fromUtf8(c.text), {}, c.tagged).toStdString(), c.expected) << c.text;

    // The fenced block takes 4 + 9 + 3 = 16 characters, so {0, 16} shields the first header and
    // only the last one is rewritten.
    const QString fenced = QStringLiteral("```\n> [!tip]\n```\n> [!tip]");
    EXPECT_EQ(plainCallouts(fenced, {{0, 16}}, false).toStdString(), "```\n> [!tip]\n```\n> **Tip**");
}

TEST(MarkdownExtensions, Comments)
{
    const struct {
        const char* text;
        // Each entry is the whole span, then the opener and closer lengths, which include one
        // adjoining space. In "a %% secret %% b" the span starts at 2, is 12 long, and both
        // delimiters count 3.
        std::vector<Comment> expected;
    } cases[] = {
        {"a %%secret%% b", {{{2, 10}, 2, 2}}},
        {"a %% secret %% b", {{{2, 12}, 3, 3}}},
        {"<!-- x -->", {{{0, 10}, 5, 4}}},
        {"%%a\n\nb%%", {}},
        {"%%a\r\n\r\nb%%", {}},
        {"%%%%", {}},
        {"<!---->", {}},
        // A lone space between the delimiters belongs to the opener only.
        {"%% %%", {{{0, 5}, 3, 2}}},
        // Unclosed: the scan moves on past the opener and finds the next pair.
        {"<!-- open %%c%%", {{{10, 5}, 2, 2}}},
        {"%%a%% and %%b%%", {{{0, 5}, 2, 2}, {{10, 5}, 2, 2}}},
        {"%%a\nb%%", {{{0, 7}, 2, 2}}},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(comments(text, {0, text.size()}, {}), c.expected) << c.text;
    }
    const QString code = QStringLiteral("`%%x%%` %%y%%");
    // The avoided range ends at offset 7, just before the space, so the pair starting at 8 is
    // still found.
    EXPECT_EQ(comments(code, {0, code.size()}, {{0, 7}}), (std::vector<Comment>{{{8, 5}, 2, 2}}));
    // A closer outside the range does not count.
    EXPECT_TRUE(comments(code, {8, 4}, {}).empty());
}

// Openers that never close, or close only across a blank line, leave the scan on its way.
TEST(MarkdownExtensions, CommentsAmongThousandsOfUnclosedOpeners)
{
    const QString openers = QStringLiteral("<!-- a ").repeated(3000) + QStringLiteral("%%c%%");
    EXPECT_EQ(comments(openers, {0, openers.size()}, {}), (std::vector<Comment>{{{openers.size() - 5, 5}, 2, 2}}));

    // The final closer also follows the earlier HTML openers, but blank lines lie between, so only
    // the last 8 characters form a comment.
    const QString acrossBlankLines = QStringLiteral("<!-- a\n\n%% b\n\n").repeated(2000) + QStringLiteral("<!--c-->");
    EXPECT_EQ(comments(acrossBlankLines, {0, acrossBlankLines.size()}, {}),
        (std::vector<Comment>{{{acrossBlankLines.size() - 8, 8}, 4, 3}}));

    // Closed pairs among them are all found.
    const QString pairs = QStringLiteral("<!-- %%x%% ").repeated(2000);
    // Each repeat ends in a space after its 5-character pair, which puts the last pair at size -
    // 6.
    const std::vector<Comment> found = comments(pairs, {0, pairs.size()}, {});
    // Must stop the test on a wrong count, because back() on an empty vector is undefined.
    ASSERT_EQ(found.size(), 2000u);
    EXPECT_EQ(found.back(), (Comment{{pairs.size() - 6, 5}, 2, 2}));
}

TEST(MarkdownExtensions, RemovingComments)
{
    const struct {
        const char* text;
        // Removal also tidies the surroundings: a comment alone on its line takes the line break
        // with it, and one between two spaces leaves a single space.
        const char* expected;
    } cases[] = {
        {"before\n%% note %%\nafter", "before\nafter"},
        {"a %%x%% b", "a b"},
        {"a%%x%%b", "ab"},
        {"<!-- only -->", ""},
        {"a %%x%% %%y%% b", "a b"},
        {"keep `%%x%%` here", "keep `%%x%%` here"},
        {"nothing", "nothing"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        std::vector<TextRange> avoiding;
        // Covers the first backtick through the last, both included: in the sample they sit at 5
        // and 11, giving {5, 7}. A row with two separate code spans would have the text between
        // them avoided too.
        if (const qsizetype tick = text.indexOf(u'`'); tick >= 0)
            avoiding.push_back({tick, text.lastIndexOf(u'`') + 1 - tick});
        EXPECT_EQ(removingComments(text, avoiding).toStdString(), c.expected) << c.text;
    }
}
