/*
 * Covers three kinds of notes in a text: comments in "%%" or HTML form, threads of comments
 * attached to marked words, and footnotes. The tests style a short text and compare the hidden
 * ranges, the inline elements and the attributes on single characters. Two styler members matter
 * here: hidesComments, set before a run, decides whether comments vanish, and threadsThisPass
 * holds the ranges of the threads found in the latest run.
 */
#include "support/StylingHarness.h"

#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "styling/StylingStores.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::style;

// Lists the opening and then the closing delimiter of an element, the latter counted back from its
// end. For "text[^1]" the element is {4, 4} with lengths 2 and 1, which gives {4, 2} and {7, 1}.
std::vector<TextRange> elementDelimiters(const StylingResult& result)
{
    std::vector<TextRange> delimiters;
    for (const InlineElement& element : result.inlineElements) {
        delimiters.push_back({element.fullRange.location, element.openDelimiterLength});
        delimiters.push_back({element.fullRange.max() - element.closeDelimiterLength, element.closeDelimiterLength});
    }
    return delimiters;
}

TEST(CommentStyles, DimsOrHidesComments)
{
    // A space beside the marks is hidden with them, so "%% note %%" loses three characters at
    // either end. With hides set, the comment goes as one range and there is no colour to check.
    const struct {
        const char* text;
        bool hides;
        std::vector<TextRange> hidden;
        std::optional<TextRange> dimmed;
    } cases[] = {
        {"%%note%%", false, {{0, 2}, {6, 2}}, TextRange{0, 8}},
        {"%% note %%", false, {{0, 3}, {7, 3}}, TextRange{0, 10}},
        {"%%note%%", true, {{0, 8}}, std::nullopt},
        // A comment standing alone makes an HTML block, which takes part.
        {"<!-- x -->", false, {{0, 5}, {6, 4}}, TextRange{0, 10}},
        {"`%%x%%`", false, {{0, 1}, {6, 1}}, std::nullopt},
        // Only the code block's fences are hidden; the comment inside the code is not.
        {"```\n%%x%%\n```", false, {{0, 4}, {9, 4}}, std::nullopt},
    };
    for (const auto& c : cases) {
        StylingStores stores;
        MarkdownStyler styler(test::stylingTheme(), stores.context());
        styler.hidesComments = c.hides;
        const auto styled = style(styler, QString::fromUtf8(c.text));
        EXPECT_EQ(styled.result.hiddenRanges, c.hidden) << c.text;
        if (c.dimmed) {
            // The delimiters are drawn clear; the content shows in the comment colour.
            const qsizetype middle = c.dimmed->location + c.dimmed->length / 2;
            EXPECT_EQ(styled.storage.attributesAt(middle).foregroundColor, styler.theme.codeCommentColor) << c.text;
        } else if (!c.hides) {
            EXPECT_NE(styled.storage.attributesAt(3).foregroundColor, styler.theme.codeCommentColor) << c.text;
        }
    }
}

TEST(CommentThreadStyles, WordsWithComments)
{
    const QString text = QStringLiteral("{==word==}{>>Ann (2024-05-01 09:30 +0200): Check this<<} end");
    const qsizetype threadEnd = text.indexOf(u" end");
    for (const bool dark : {false, true}) {
        StylingStores stores;
        MarkdownStyler styler(test::stylingTheme(), stores.context());
        styler.theme.prefersDarkAppearance = dark;
        const auto styled = style(styler, text);
        const TextAttributes& words = styled.storage.attributesAt(4);
        // The underline is compared with the opaque colour first; the same variable then gets the
        // alpha of the background, so the order of these checks matters.
        QColor orange = SystemAppearance::color(SystemAppearance::SystemColor::orange, dark);
        EXPECT_EQ(words.underlineColor, orange);
        orange.setAlphaF(dark ? 0.3 : 0.18);
        EXPECT_EQ(words.backgroundColor, orange);
        EXPECT_EQ(words.underlineStyle, LineStyle::thick);
        EXPECT_EQ(words.commentThread, true);
        // The words at 3 to 6 stay in view. The second range joins their closing mark with the
        // comment behind them, up to the end of the thread.
        EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, 3}, {7, threadEnd - 7}}));
        EXPECT_EQ(styler.threadsThisPass, (std::vector<TextRange>{{0, threadEnd}}));
        EXPECT_FALSE(styled.storage.attributesAt(threadEnd + 1).commentThread);
    }
}

TEST(CommentThreadStyles, BareCommentsAndThreadsWithoutEntries)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString bare = QStringLiteral("{>>Ann (2024-05-01 09:30 +0200): Check this<<}{>>Bo: more<<}");
    auto styled = style(styler, bare);
    const qsizetype shown = bare.indexOf(u"Check");
    // With no marked words to carry the thread, the first comment's own text, "Check this", stays
    // visible. Name and date before it and the whole second comment are hidden.
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, shown}, {shown + 10, bare.size() - shown - 10}}));
    EXPECT_EQ(styled.storage.attributesAt(shown).commentThread, true);
    EXPECT_EQ(styled.storage.attributesAt(shown + 9).commentThread, true);
    EXPECT_FALSE(styled.storage.attributesAt(shown - 1).commentThread);
    EXPECT_EQ(styled.storage.attributesAt(shown).foregroundColor, styler.theme.codeCommentColor);

    styled = style(styler, QStringLiteral("{==plain==} x"));
    // Marked words without a comment are a plain highlight and carry no thread attribute.
    EXPECT_EQ(styled.storage.attributesAt(4).backgroundColor, styler.theme.highlightColor);
    EXPECT_FALSE(styled.storage.attributesAt(4).commentThread);
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, 3}, {8, 3}}));

    styler.hidesComments = true;
    styled = style(styler, QStringLiteral("{==word==}{>>x<<} and {>>gone<<}"));
    // The commented words remain, without their background, while {7, 10} removes the closing mark
    // and the comment and {22, 10} the bare comment. Both threads are still recorded.
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, 3}, {7, 10}, {22, 10}}));
    EXPECT_FALSE(styled.storage.attributesAt(4).backgroundColor);
    EXPECT_TRUE(styled.result.inlineElements.empty());
    EXPECT_EQ(styler.threadsThisPass.size(), 2u);
}

TEST(FootnoteStyles, RaisesLabelsAndNotes)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // The size 14 and the offset 7 expected below belong to body text of 20 points.
    ASSERT_EQ(Font::pointSize(styler.theme.bodyFont), 20);
    // A footnote name is set on a reference in the text, but not on an inline note or on the label
    // of a definition. In the last case the tab after the colon belongs to the closing delimiter;
    // a plain space there does not.
    const struct {
        const char* text;
        TextRange inner;
        std::optional<QString> footnote;
        bool quieter;
        std::vector<TextRange> delimiters;
    } cases[] = {
        {"text[^1]", {6, 1}, QStringLiteral("1"), false, {{4, 2}, {7, 1}}},
        {"a ^[a note] b", {4, 6}, std::nullopt, true, {{2, 2}, {10, 1}}},
        // Alone, the parser takes this for a link reference definition: no block holds it.
        {"[^1]: Ibid.", {2, 1}, std::nullopt, false, {{0, 2}, {3, 2}}},
        {"Para.\n[^1]: The note.", {8, 1}, std::nullopt, false, {{6, 2}, {9, 2}}},
        {"  [^n]:\tx y", {4, 1}, std::nullopt, false, {{2, 2}, {5, 3}}},
    };
    for (const auto& c : cases) {
        const auto styled = style(styler, QString::fromUtf8(c.text));
        const TextAttributes& label = styled.storage.attributesAt(c.inner.location);
        EXPECT_EQ(Font::pointSize(*label.font), 14) << c.text;
        EXPECT_EQ(label.baselineOffset, 7) << c.text;
        EXPECT_EQ(label.foregroundColor, c.quieter ? styler.theme.codeCommentColor : styler.theme.linkColor) << c.text;
        EXPECT_EQ(label.footnote, c.footnote) << c.text;
        EXPECT_EQ(styled.storage.attributesAt(c.inner.max() - 1).baselineOffset, 7) << c.text;
        EXPECT_EQ(elementDelimiters(styled.result), c.delimiters) << c.text;
    }
    // Code keeps its brackets and its size.
    const auto code = style(styler, QStringLiteral("`[^1]`"));
    EXPECT_FALSE(code.storage.attributesAt(3).footnote);
    EXPECT_FALSE(code.storage.attributesAt(3).baselineOffset);
}

} // namespace
} // namespace bw
