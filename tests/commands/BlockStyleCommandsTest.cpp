#include "support/MarkedText.h"

#include "commands/BlockStyleCommands.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownCommands;
using bw::test::MarkedText;

TEST(BlockStyle, ReadsTheStyleOfTheCaretsLine)
{
    const struct {
        const char16_t* text;
        BlockStyle expected;
    } cases[] = {
        {u"plain", BlockStyle::body},
        {u"# T", BlockStyle::title},
        {u"## H", BlockStyle::heading},
        {u"### S", BlockStyle::subheading},
        {u"#### Deep", BlockStyle::body},
        {u"> q", BlockStyle::quote},
        {u"  - b", BlockStyle::bulleted},
        {u"+ b", BlockStyle::bulleted},
        {u"12. n", BlockStyle::numbered},
        {u"𝟏. n", BlockStyle::numbered},
        {u"* [x] t", BlockStyle::checklist},
        {u"-x", BlockStyle::body},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blockStyle(QString::fromUtf16(c.text), {1, 0}), c.expected) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(rawValue(BlockStyle::checklist), u"checklist");
    EXPECT_EQ(MarkdownCommands::blockStyle(u"quote"), BlockStyle::quote);
    EXPECT_EQ(MarkdownCommands::blockStyle(u"Quote"), std::nullopt);
}

TEST(ApplyBlock, SetsAndTogglesLineStyles)
{
    const struct {
        BlockStyle style;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {BlockStyle::heading, u"## No‸tes", u"No‸tes"},
        {BlockStyle::subheading, u"## No‸tes", u"### No‸tes"},
        {BlockStyle::title, u"#### De‸ep", u"# De‸ep"},
        {BlockStyle::numbered, u"⟦a\n\nb⟧", u"⟦1. a\n2. \n3. b⟧"},
        {BlockStyle::bulleted, u"  - [x] d‸one", u"  - d‸one"},
        {BlockStyle::title, u"He‸llo", u"# He‸llo"},
        // The caret never lands inside the new marker.
        {BlockStyle::title, u"- ‸x", u"# ‸x"},
        {BlockStyle::quote, u"‸## x", u"> ‸x"},
        // Only one marker goes.
        {BlockStyle::bulleted, u"> - it‸em", u"- - it‸em"},
        // The line break after the lines stays, and the line after is untouched.
        {BlockStyle::checklist, u"⟦a\n⟧b", u"⟦- [ ] a\n⟧b"},
        {BlockStyle::numbered, u"a\r\n‸b", u"a\r\n1. ‸b"},
        // A numeral outside the Basic Multilingual Plane is removed whole.
        {BlockStyle::bulleted, u"𝟏. ‸a", u"- ‸a"},
        {BlockStyle::numbered, u"⟦𝟏. a⟧", u"⟦a⟧"},
        {BlockStyle::heading, u"‸", u"## ‸"},
    };
    for (const auto& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, applyBlock(c.style, before.text, before.selection)),
            QString::fromUtf16(c.after))
            << rawValue(c.style).toStdString() << " on " << before.written().toStdString();
    }
}

TEST(ApplyBlock, MarkerMeasures)
{
    EXPECT_EQ(checklistMarkerLength(u"- [X] a"), 6);
    EXPECT_EQ(checklistMarkerLength(u"- [y] a"), 0);
    EXPECT_EQ(numberedMarkerLength(u"١٢. a"), 4);
    EXPECT_EQ(numberedMarkerLength(u"𝟏. a"), 4);
    EXPECT_EQ(numberedMarkerLength(u"1.a"), 0);
    EXPECT_EQ(markerLength(u"###### x"), 7);
    EXPECT_EQ(markerLength(u"####### x"), 0);
    EXPECT_EQ(prefixEnd(u"\t  > x"), 5);
}
