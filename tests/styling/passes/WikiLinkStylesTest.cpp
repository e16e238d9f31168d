/*
 * Checks the attributes, hidden ranges and inline elements produced for double-bracket links, and
 * for ordinary links that use the same URL scheme. Each source runs through test::style, and the
 * tests then read the storage at chosen character indexes. The link attribute holds the
 * destination as a string, from which WikiLinks::name gets the document name back, so styling and
 * reading have to agree on the scheme and the percent-encoding.
 */
#include "styling/passes/WikiLinkStyles.h"

#include "document/WikiLinks.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bw {
namespace {

using test::style;

TEST(WikiLinkStyles, LinksTheShownPartAndHidesTheRest)
{
    // Ranges are location and length. In [[Ideas#Plot|the plot]] the 13 characters up to and
    // including the pipe are hidden, the next 8 shown and the last 2 hidden; the part after #
    // stays out of the URL. The first pipe alone splits, so [[a|b|c]] shows b|c. Spaces round a
    // name are shown but dropped from the URL.
    const struct {
        const char* text;
        TextRange shown;
        const char* url;
        std::vector<TextRange> hidden;
    } cases[] = {
        {"[[My Note]]", {2, 7}, "brellonwick-wiki:My%20Note", {{0, 2}, {9, 2}}},
        {"[[Ideas#Plot|the plot]]", {13, 8}, "brellonwick-wiki:Ideas", {{0, 13}, {21, 2}}},
        {"[[Ideas#Plot]]", {2, 10}, "brellonwick-wiki:Ideas", {{0, 2}, {12, 2}}},
        {"[[ Spaced ]]", {2, 8}, "brellonwick-wiki:Spaced", {{0, 2}, {10, 2}}},
        {"see [[a|b|c]]", {8, 3}, "brellonwick-wiki:a", {{4, 4}, {11, 2}}},
    };
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const test::Styled styled = style(styler, text);
        TextRange effective;
        const TextAttributes& attributes = styled.storage.attributesAt(c.shown.location, &effective);
        ASSERT_TRUE(attributes.link) << c.text;
        EXPECT_EQ(*attributes.link, QString::fromUtf8(c.url)) << c.text;
        EXPECT_EQ(attributes.foregroundColor, styler.theme.linkColor) << c.text;
        EXPECT_EQ(attributes.underlineStyle, LineStyle::single) << c.text;
        // The run of link attributes must begin exactly where the shown part does, not at the
        // brackets.
        EXPECT_EQ(effective.intersection({0, text.size()}).location, c.shown.location) << c.text;
        EXPECT_FALSE(styled.storage.attributesAt(c.shown.max()).link) << c.text;
        EXPECT_EQ(styled.result.hiddenRanges, c.hidden) << c.text;
        ASSERT_EQ(styled.result.inlineElements.size(), 1u) << c.text;
        EXPECT_EQ(styled.result.inlineElements[0].contentRange, c.shown) << c.text;
    }
}

// A clicked link's name is read from the link as written, so a scheme in other letter case,
// which a URL type would have lower-cased, opens no document.
TEST(WikiLinkStyles, KeepsALinkDestinationAsWritten)
{
    const struct {
        const char* text;
        const char* link;
        std::optional<QString> name;
    } cases[] = {
        {"[x](BRELLONWICK-WIKI:Foo)", "BRELLONWICK-WIKI:Foo", std::nullopt},
        {"[x](Brellonwick-wiki:Foo)", "Brellonwick-wiki:Foo", std::nullopt},
        {"[x](brellonwick-wiki:Foo)", "brellonwick-wiki:Foo", QStringLiteral("Foo")},
        {"[x](brellonwick-wiki:sub/My%20Note)", "brellonwick-wiki:sub/My%20Note", QStringLiteral("sub/My Note")},
        {"[[sub/My Note]]", "brellonwick-wiki:sub/My%20Note", QStringLiteral("sub/My Note")},
        {"[x](HTTPS://Example.org/A)", "HTTPS://Example.org/A", std::nullopt},
    };
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    for (const auto& c : cases) {
        const test::Styled styled = style(styler, QString::fromUtf8(c.text));
        // Six characters from the end falls inside the destination of the [x](...) forms and on
        // the N of Note in [[sub/My Note]]. strlen counts bytes, which match QString indexes here
        // because the samples are ASCII.
        const std::optional<QString> link = styled.storage.attributesAt(std::strlen(c.text) - 6).link;
        ASSERT_TRUE(link) << c.text;
        EXPECT_EQ(*link, QString::fromUtf8(c.link)) << c.text;
        EXPECT_EQ(WikiLinks::name(*link), c.name) << c.text;
    }
}

TEST(WikiLinkStyles, LeavesCodeAndNamesWithoutAUrlAlone)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    for (const char* text : {"`[[a]]`", "```\n[[a]]\n```", "---\ntitle: [[a]]\n---\n", "[[//x]]"}) {
        const test::Styled styled = style(styler, QString::fromUtf8(text));
        for (qsizetype i = 0; i < styled.storage.length(); ++i)
            EXPECT_FALSE(styled.storage.attributesAt(i).link) << text << " at " << i;
        // Other syntax, such as a code span, may still yield inline elements, so just those that
        // begin with [[ are ruled out.
        for (const InlineElement& element : styled.result.inlineElements)
            EXPECT_NE(styled.document.text().mid(element.fullRange.location, 2), QStringLiteral("[[")) << text;
    }
}

TEST(WikiLinkStyles, StylesOnlyTheBlocksOfTheScope)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // The scope {7, 5} covers [[b]] alone, as five characters and two newlines come before it. The
    // hidden ranges must hold nothing of the first link either.
    const test::Styled styled = style(styler, QStringLiteral("[[a]]\n\n[[b]]"), std::nullopt, TextRange{7, 5});
    EXPECT_FALSE(styled.storage.attributesAt(2).link);
    EXPECT_TRUE(styled.storage.attributesAt(9).link);
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{7, 2}, {10, 2}}));
}

} // namespace
} // namespace bw
