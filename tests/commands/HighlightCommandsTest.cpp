#include "support/MarkedText.h"

#include "commands/HighlightCommands.h"

#include <gtest/gtest.h>

using namespace bw;
using namespace bw::MarkdownCommands;
using bw::MarkdownExtensions::HighlightColour;
using bw::test::MarkedText;

TEST(Highlight, HighlightsRecoloursAndSplits)
{
    const struct {
        HighlightColour colour;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {HighlightColour::yellow, u"a‸b", u"a==‸==b"},
        {HighlightColour::red, u"a‸b", u"a==🔴‸==b"},
        {HighlightColour::blue, u"==🔴wo‸rd==", u"==🔵wo‸rd=="},
        {HighlightColour::yellow, u"==🔴wo‸rd==", u"==wo‸rd=="},
        {HighlightColour::red, u"==wo‸rd==", u"==🔴wo‸rd=="},
        {HighlightColour::green, u"==a⟦b⟧c==", u"==a====🟢⟦b⟧====c=="},
        {HighlightColour::green, u"==🔴⟦ab⟧c==", u"==🟢⟦ab⟧====🔴c=="},
        {HighlightColour::blue, u"==⟦abc⟧==", u"==🔵⟦abc⟧=="},
        {HighlightColour::purple, u"x ⟦y⟧", u"x ==🟣⟦y⟧=="},
        // The words of a comment thread are no highlight.
        {HighlightColour::green, u"{==⟦the words⟧==}{>>Ann: x<<}", u"{====🟢⟦the words⟧====}{>>Ann: x<<}"},
    };
    for (const auto& c : cases) {
        const MarkedText before = MarkedText::parse(QString::fromUtf16(c.before));
        EXPECT_EQ(test::afterChange(before, highlight(c.colour, before.text, before.selection)),
            QString::fromUtf16(c.after))
            << before.written().toStdString();
    }
}

TEST(Highlight, ReadsTheRunsColour)
{
    EXPECT_EQ(highlightColour(u"==🟣a=="_qs, {3, 0}), HighlightColour::purple);
    EXPECT_EQ(highlightColour(u"==a=="_qs, {3, 0}), HighlightColour::yellow);
    EXPECT_EQ(highlightColour(u"a == b"_qs, {1, 0}), std::nullopt);
    EXPECT_EQ(highlightColour(u"`==a==`"_qs, {4, 0}), std::nullopt);
}
