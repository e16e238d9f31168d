/*
 * Checks the background and the hidden marks of "==" highlights, including a coloured circle that
 * picks the colour, and how they give way to code spans and comment threads. Most tests run the
 * whole styler and read the painted ranges back from the storage. The last one builds a StylingRun
 * by hand and calls the pass directly, to control the scope it may look at.
 */
#include "styling/passes/HighlightStyles.h"

#include "styling/StylingRun.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::style;

// Four UTF-8 bytes make one code point beyond 16 bits, which takes two places in a QString; with
// the variation selector the marker is three long.
const QString green = QString::fromUtf8("\xF0\x9F\x9F\xA2");
const QString variationSelector = QString(QChar(0xFE0F));

// Where the text has the background colour, as ranges.
std::vector<TextRange> backgrounds(const AttributedText& storage, const QColor& colour)
{
    std::vector<TextRange> found;
    for (qsizetype i = 0; i < storage.length(); ++i) {
        if (storage.attributesAt(i).backgroundColor != colour)
            continue;
        // max() is the position just after the range, so a match on the next character lengthens
        // it. Colour on 2 to 5 starts as {2, 1} and grows to {2, 4}.
        if (!found.empty() && found.back().max() == i)
            ++found.back().length;
        else
            found.push_back({i, 1});
    }
    return found;
}

TEST(HighlightStyles, PaintsBetweenPairsOnOneLineAndHidesThem)
{
    // Spaces inside the marks are painted too: " b " is {4, 3}. Either kind of line break ends the
    // search for a closing pair. In the code span case, {0, 1} and {6, 1} are the backticks, not
    // highlight marks.
    const struct {
        QString text;
        std::vector<TextRange> painted;
        std::vector<TextRange> hidden;
    } cases[] = {
        {QStringLiteral("==word=="), {{2, 4}}, {{0, 2}, {6, 2}}},
        {QStringLiteral("a == b == c"), {{4, 3}}, {{2, 2}, {7, 2}}},
        // Empty content is passed over; the scan moves on two characters.
        {QStringLiteral("===="), {}, {}},
        {QStringLiteral("====x=="), {{4, 1}}, {{2, 2}, {5, 2}}},
        {QStringLiteral("==a\nb=="), {}, {}},
        {QStringLiteral("==a\rb=="), {}, {}},
        {QStringLiteral("`==a==` ==b=="), {{10, 1}}, {{0, 1}, {6, 1}, {8, 2}, {11, 2}}},
        {QStringLiteral("==a== ==b"), {{2, 1}}, {{0, 2}, {3, 2}}},
    };
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    for (const auto& c : cases) {
        const test::Styled styled = style(styler, c.text);
        EXPECT_EQ(backgrounds(styled.storage, styler.theme.highlightColor), c.painted) << c.text.toStdString();
        EXPECT_EQ(styled.result.hiddenRanges, c.hidden) << c.text.toStdString();
    }
}

TEST(HighlightStyles, AColourCircleChoosesTheColourAndIsHidden)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QColor greenColour = styler.theme.highlightColorFor(MarkdownExtensions::HighlightColour::green);
    // If both colours were equal, the checks below could not tell which one was chosen.
    ASSERT_NE(greenColour, styler.theme.highlightColor);
    for (const QString& marker : {green, green + variationSelector}) {
        const qsizetype m = marker.size();
        const test::Styled styled = style(styler, QStringLiteral("==") + marker + QStringLiteral("go=="));
        // For a marker of 2, "go" is at {4, 2} and the hidden ranges are {0, 4} and {6, 2}; the
        // marker goes together with the opening pair.
        EXPECT_EQ(backgrounds(styled.storage, greenColour), (std::vector<TextRange>{{2 + m, 2}})) << m;
        EXPECT_TRUE(backgrounds(styled.storage, styler.theme.highlightColor).empty()) << m;
        EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, 2 + m}, {4 + m, 2}})) << m;
    }
}

TEST(HighlightStyles, LeavesCommentThreadsOfTheRunAlone)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const test::Styled styled = style(styler, QStringLiteral("{==word==}{>>note<<} ==b=="));
    ASSERT_FALSE(styler.threadsThisPass.empty());
    std::vector<TextRange> highlights;
    // An element of a thread starts with "{", so it is passed over here. Had the pass taken the
    // inner "==word==", its range {1, 8} would join the list.
    for (const InlineElement& element : styled.result.inlineElements) {
        if (styled.document.text().mid(element.fullRange.location, 2) == u"==")
            highlights.push_back(element.fullRange);
    }
    EXPECT_EQ(highlights, (std::vector<TextRange>{{21, 5}}));
}

TEST(HighlightStyles, ScansOnlyTheScope)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("==a==\n\n==b==");
    MarkdownDocument document(text);
    AttributedText storage(text);
    StylingResult result;
    // The scope ends after "==a=", before the closing pair is complete, so nothing may be painted.
    // The second scope covers "==b==" exactly.
    StylingRun run{styler, storage, document, {0, 4}, result};
    HighlightStyles::apply(run);
    EXPECT_TRUE(backgrounds(storage, styler.theme.highlightColor).empty());
    run.scope = {7, 5};
    HighlightStyles::apply(run);
    EXPECT_EQ(backgrounds(storage, styler.theme.highlightColor), (std::vector<TextRange>{{9, 1}}));
}

} // namespace
} // namespace bw
