/*
 * Styles short Markdown texts with lines starting with ">" and checks what the styler leaves
 * behind. A test makes its own StylingStores, builds a MarkdownStyler on them and passes a text
 * through the harness's style(). It then compares two outputs: the StylingResult, with boxes and
 * bars in callouts and ranges in hiddenRanges, and the attributes stored on the characters, such
 * as indent, colour and font. Ranges are a location and a length in the QString, so editing an
 * input text shifts the expected numbers behind the edit.
 */
#include "styling/StylingRun.h"
#include "support/StylingHarness.h"

#include "rendering/CalloutDrawing.h"
#include "styling/StylingStores.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using MarkdownExtensions::CalloutTint;
using test::style;

// Keeps the order of hiddenRanges, which need not be text order: the note callout below expects
// both "> " markers before "[!note] ", though the second marker stands later in the text.
std::vector<QString> hiddenTexts(const test::Styled& styled)
{
    std::vector<QString> texts;
    for (const TextRange range : styled.result.hiddenRanges)
        texts.push_back(styled.storage.string().mid(range.location, range.length));
    return texts;
}

// One hidden range must hold the whole of the given range; two adjoining ones that cover it
// together do not count.
bool isHidden(const test::Styled& styled, TextRange range)
{
    const auto& hidden = styled.result.hiddenRanges;
    return std::any_of(hidden.begin(), hidden.end(), [&](TextRange h) { return h.contains(range); });
}

TEST(BlockquoteStyles, QuoteBarsPerNestingLevel)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const qreal indent = styler.theme.blockquoteIndent;
    // The last number of a bar is its horizontal place, 4 at level 1 and one indent more at level
    // 2. In the second case level 2 starts at 4, after "> a" and its line break, and ends at 13,
    // so its range is {4, 9}.
    const struct {
        const char* text;
        std::vector<CalloutBox> bars;
    } cases[] = {
        {"> a\n> b", {{{0, 7}, CalloutTint::gray, false, qreal(4)}}},
        // Levels 1, 2, 2, 1: one bar over all four lines and one over the middle two.
        {"> a\n>> b\n>> c\n> d",
            {{{0, 17}, CalloutTint::gray, false, qreal(4)}, {{4, 9}, CalloutTint::gray, false, indent + 4}}},
        // A lazy continuation keeps the level of the line before it.
        {">> a\nlazy", {{{0, 9}, CalloutTint::gray, false, qreal(4)}, {{0, 9}, CalloutTint::gray, false, indent + 4}}},
        {"> [!9x] no callout", {{{0, 18}, CalloutTint::gray, false, qreal(4)}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(style(styler, QString::fromUtf8(c.text)).result.callouts, c.bars) << c.text;
}

TEST(BlockquoteStyles, MarkersHiddenAndNestedLevelsIndented)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const qreal indent = styler.theme.blockquoteIndent;
    // Up to three spaces may stand before a marker; a lazy line has none.
    const auto styled = style(styler, QStringLiteral("> x\n   >> deep\nlazy"));
    EXPECT_EQ(hiddenTexts(styled), (std::vector<QString>{QStringLiteral("> "), QStringLiteral("   >> ")}));
    const auto indentAt = [&](qsizetype i) { return styled.storage.attributesAt(i).paragraphStyle->headIndent; };
    // Index 2 is the "x" at level 1, 10 the "d" of "deep" at level 2, and 17 lies in "lazy", which
    // stays at level 2.
    EXPECT_EQ(indentAt(2), indent);
    EXPECT_EQ(indentAt(10), 2 * indent);
    EXPECT_EQ(indentAt(17), 2 * indent);
    EXPECT_EQ(styled.storage.attributesAt(2).foregroundColor, styler.theme.blockquoteColor);

    // Four spaces make an indented code block, no quote.
    EXPECT_TRUE(style(styler, QStringLiteral("    > x")).result.callouts.empty());
}

TEST(BlockquoteStyles, Callouts)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // With a title, the whole "[!note] " goes, including the space after it. Without one, the type
    // word serves as the title, so just "[!" and "]" are hidden around "tip". A callout has
    // nullopt where a plain quote bar has its place.
    const struct {
        const char* text;
        CalloutBox box;
        std::vector<const char*> hidden;
        const char* title;
    } cases[] = {
        {"> [!note] Read this\n> body", {{0, 26}, CalloutTint::blue, false, std::nullopt}, {"> ", "> ", "[!note] "},
            "Read this"},
        {"> [!tip]", {{0, 8}, CalloutTint::green, false, std::nullopt}, {"> ", "[!", "]"}, "tip"},
        {"> [!WARNING]+ Open\n> body", {{0, 25}, CalloutTint::orange, false, std::nullopt},
            {"> ", "> ", "[!WARNING]+ "}, "Open"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto styled = style(styler, text);
        ASSERT_EQ(styled.result.callouts, std::vector<CalloutBox>{c.box}) << c.text;
        std::vector<QString> hidden;
        for (const char* h : c.hidden)
            hidden.push_back(QString::fromUtf8(h));
        EXPECT_EQ(hiddenTexts(styled), hidden) << c.text;

        // indexOf takes the first match, so a title in the table must not occur earlier in its
        // text.
        const qsizetype title = text.indexOf(QString::fromUtf8(c.title));
        const TextAttributes& attributes = styled.storage.attributesAt(title);
        EXPECT_TRUE(attributes.font->bold()) << c.text;
        EXPECT_EQ(attributes.foregroundColor, CalloutDrawing::colour(c.box.tint, false)) << c.text;
    }
}

TEST(BlockquoteStyles, FoldedCalloutHidesItsBodyWhereverTheCaretIs)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("> [!warning]-\n> hidden body\n\nafter");
    // The first round has no caret; in the second it stands at 16, on the first letter of the
    // folded body.
    for (const std::optional<qsizetype> caret : {std::optional<qsizetype>(), std::optional<qsizetype>(16)}) {
        const auto styled = style(styler, text, caret);
        ASSERT_EQ(styled.result.callouts.size(), 1u);
        EXPECT_TRUE(styled.result.callouts.front().folded);
        EXPECT_EQ(styled.result.callouts.front().range, (TextRange{0, 27}));
        // The body line with its own marker, from 14 up to the end of the box at 27.
        EXPECT_TRUE(isHidden(styled, {14, 13}));
        EXPECT_TRUE(isHidden(styled, {0, 2}));
        const ParagraphStyle body = *styled.storage.attributesAt(20).paragraphStyle;
        // Hidden characters alone would leave an empty line standing, so the line height has to
        // collapse as well.
        EXPECT_LT(body.maximumLineHeight, 1);
        EXPECT_EQ(body.paragraphSpacing, styler.theme.paragraphSpacing);
        EXPECT_FALSE(isHidden(styled, {29, 5}));
    }
}

TEST(BlockquoteStyles, MarkersPastTheHundredthStayVisibleAsText)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // Fifty markers beyond the limit, so the cut falls well inside the row of ">" characters.
    const int deepest = StylingRun::deepestNesting;
    const QString text = QString(deepest + 50, u'>') + QStringLiteral(" x");
    const auto styled = style(styler, text);
    // The hidden markers form one joined range that stops at the limit; bars and indent stop at
    // the same level.
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, deepest}}));
    EXPECT_EQ(styled.result.callouts.size(), size_t(deepest));
    EXPECT_EQ(styled.storage.attributesAt(text.size() - 1).paragraphStyle->headIndent,
        deepest * styler.theme.blockquoteIndent);
}

} // namespace
} // namespace bw
