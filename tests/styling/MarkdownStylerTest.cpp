/*
 * Runs the markdown styler over short texts, random mixes and deeply nested input, and checks the
 * ranges, attributes and inline elements that come out. The usual test builds its own
 * StylingStores, makes a MarkdownStyler on that context and sends a text through the style helper,
 * which returns the result together with the attributed text. The finishing passes are also called
 * directly, with a hand-filled StylingRun that ties styler, storage, document, limit and result
 * together. Stores are declared before the styler working on their context, so they outlive it.
 * Expected ranges are a location and a length in the test's text.
 */
#include "styling/StylingRun.h"
#include "styling/StylingStores.h"
#include "styling/TableCellWidths.h"
#include "styling/TableColumns.h"
#include "styling/passes/FinishingPasses.h"
#include "styling/passes/InlineStyles.h"
#include "styling/passes/ScreenplayStyler.h"
#include "support/StylingDump.h"
#include "support/StylingHarness.h"

#include "platform/Font.h"

#include <QRandomGenerator>

#include <algorithm>

#include <gtest/gtest.h>

namespace bw {
namespace {

using test::style;

QString textOf(const QString& text, TextRange range)
{
    return text.mid(range.location, range.length);
}

TEST(MarkdownStyler, EveryInlineElementComesWithItsTwoDelimiterEntriesOpeningFirst)
{
    // Joined without separators, the pieces also form constructs none of them holds alone:
    // "**bold**" followed by "*it*" puts three asterisks in a row.
    const QStringList pieces{QStringLiteral("**bold**"), QStringLiteral("*it*"), QStringLiteral("`code`"),
        QStringLiteral("``two``"), QStringLiteral("~~gone~~"), QStringLiteral("~one~"),
        QStringLiteral("[text](page.html)"), QStringLiteral("[*em* link](u)"), QStringLiteral("<http://a.org>"),
        QStringLiteral("\\*"), QStringLiteral("\\\n"), QStringLiteral("&amp;"), QStringLiteral("&#xA9;"),
        QStringLiteral("_u_"), QStringLiteral("**a *b* c**"), QStringLiteral("![alt](p.png)"),
        QStringLiteral("www.x.org"), QStringLiteral("word"), QStringLiteral(" "), QStringLiteral("\n"),
        QStringLiteral("\n\n"), QStringLiteral("# "), QStringLiteral("\n---\n"), QStringLiteral("\n***\n"),
        QStringLiteral("> "), QStringLiteral("- "), QStringLiteral("é"), QStringLiteral("$x$")};
    // The fixed seed gives the same 400 texts on every run, so a failing one can be reproduced.
    QRandomGenerator random(7);
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int count = random.bounded(1, 14);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        // The bound is one past the size, so the caret can also stand at the very end of the text.
        const auto caret = random.bounded(text.size() + 1);
        styler.showsMarkdown = round % 10 == 0;
        const test::Styled styled = style(styler, text, caret);
        EXPECT_FALSE(styler.typingCursor.has_value());

        const auto& hidden = styled.result.hiddenRanges;
        // Walks elements and hidden ranges together. The index only moves forward, so the pairs
        // must come in the order of the elements, with opening and closing entry next to each
        // other; hidden ranges belonging to no element are skipped. For "**a *b* c**" the outer
        // pair is {0,2} and {9,2}, the inner one {4,1} and {6,1}.
        size_t next = 0;
        for (const InlineElement& element : styled.result.inlineElements) {
            const TextRange open{element.fullRange.location, element.openDelimiterLength};
            const TextRange close{element.fullRange.max() - element.closeDelimiterLength, element.closeDelimiterLength};
            while (next + 1 < hidden.size() && !(hidden[next] == open && hidden[next + 1] == close))
                ++next;
            // The scan stops at the last entry when no pair matched. Asserting here keeps a
            // missing pair from being counted as found by the step below.
            ASSERT_LT(next + 1, hidden.size()) << "no delimiter pair for an element in " << text.toStdString();
            next += 2;
            // What lies between the delimiters: "**bold**" at 0 has the full range {0,8} and two
            // delimiters of length 2, which leaves {2,4}.
            EXPECT_EQ(
                element.contentRange, (TextRange{open.max(), element.fullRange.length - open.length - close.length}));
            const QString opening = textOf(text, open);
            // An element opening with an underscore, a single tilde or two backticks would fail
            // here, although the pieces contain such spellings.
            EXPECT_TRUE(opening == u"**" || opening == u"*" || opening == u"***" || opening == u"`" || opening == u"~~"
                || opening == u"[" || opening == u"<" || opening == u"\\")
                << "opening \"" << opening.toStdString() << "\" in " << text.toStdString();
        }
    }
}

TEST(MarkdownStyler, FocusRangeIsTheCaretsBlockOrTheOneBeforeTheGap)
{
    // Blocks: "one" (1,3) and "two" (7,3); the text starts with a blank line.
    const MarkdownDocument document(QStringLiteral("\none\n\n\ntwo\n"));
    const qsizetype length = document.text().size();
    const struct {
        // Caret 0 stands before the first block and takes it, as no block precedes it. Carets 4
        // and 6 are past the end of "one" but before "two", so they stay with "one". Caret 11 is
        // the end of the text and belongs to the last block.
        qsizetype caret;
        TextRange expected;
    } cases[] = {{0, {1, 3}}, {1, {1, 3}}, {3, {1, 3}}, {4, {1, 3}}, {6, {1, 3}}, {7, {7, 3}}, {11, {7, 3}}};
    for (const auto& c : cases)
        EXPECT_EQ(FinishingPasses::focusRange(c.caret, document, length), c.expected) << "caret " << c.caret;
    EXPECT_EQ(FinishingPasses::focusRange(0, MarkdownDocument(QStringLiteral("")), 0), (TextRange{0, 0}));
}

TEST(MarkdownStyler, FocusRangeIsSetOnlyWithDimmingAndACaret)
{
    // The first two calls each lack one condition: a caret without dimming, then dimming without a
    // caret. The third has both, and its limit {5,3} is exactly "two".
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("one\n\ntwo");
    EXPECT_FALSE(style(styler, text, 6).result.focusRange);
    styler.dimsUnfocusedBlocks = true;
    EXPECT_FALSE(style(styler, text).result.focusRange);
    const test::Styled styled = style(styler, text, 6, TextRange{5, 3});
    EXPECT_EQ(styled.result.focusRange, (TextRange{5, 3}));
    // Dimming stays inside the scope: "one" was not styled and keeps no colour.
    EXPECT_FALSE(styled.storage.attributesAt(0).foregroundColor);
}

TEST(MarkdownStyler, ALimitOutsideTheTextStylesNothing)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // The text has 18 characters and the limit starts at 40. Both constructs in it would otherwise
    // leave hidden ranges or attributes behind.
    const test::Styled styled = style(styler, QStringLiteral("**bold** www.a.org"), 0, TextRange{40, 5});
    EXPECT_EQ(styled.result, StylingResult{});
    EXPECT_TRUE(styled.storage.attributesAt(0).isEmpty());
}

TEST(MarkdownStyler, EmphasisIsSlantedWhenTheThemeHasNoItalicFace)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // An italic face equal to the body face stands for a theme without italics; the slant then has
    // to come from obliqueness. Index 1 is the emphasised "a", index 6 the strong "b", which must
    // stay upright.
    styler.theme.italicFont = styler.theme.bodyFont;
    const test::Styled slanted = style(styler, QStringLiteral("*a* **b**"));
    EXPECT_EQ(slanted.storage.attributesAt(1).obliqueness, 0.2);
    EXPECT_FALSE(slanted.storage.attributesAt(6).obliqueness);

    MarkdownStyler upright(test::stylingTheme(), stores.context());
    EXPECT_FALSE(style(upright, QStringLiteral("*a*")).storage.attributesAt(1).obliqueness);
}

TEST(MarkdownStyler, ASetextHeadingRightAboveAParagraphLeavesThatParagraphInTheBodyFont)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("Title\n---\nbody");
    const test::Styled styled = style(styler, text);
    EXPECT_EQ(styled.storage.attributesAt(0).font, styler.theme.h2Font);
    EXPECT_EQ(styled.storage.attributesAt(text.indexOf(u'b')).font, styler.theme.bodyFont);
    // The hidden range {5,4} is the line break after "Title" plus the three dashes. The break at 9
    // is not in it, so "body" still starts on a line of its own.
    EXPECT_NE(std::find(styled.result.hiddenRanges.begin(), styled.result.hiddenRanges.end(), TextRange{5, 4}),
        styled.result.hiddenRanges.end());
}

// A rule is its own line and its line break: what follows, even a line of spaces, is shown.
TEST(MarkdownStyler, AThematicBreakHidesAndDrawsOnlyItsOwnLine)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // The rule starts at 6, after "Text" and two line breaks. Its length is 4 when anything
    // follows its line break, and 3 when that break is the last character of the text.
    const struct {
        QString after;
        qsizetype ruleLength;
    } cases[] = {{QString(), 3}, {QStringLiteral("\n"), 4}, {QStringLiteral(" "), 4}, {QStringLiteral("  \n"), 4},
        {QStringLiteral("\n \n"), 4}};
    for (const auto& c : cases) {
        const test::Styled styled = style(styler, QStringLiteral("Text\n\n***\n") + c.after);
        const std::vector<TextRange> rule{{6, c.ruleLength}};
        EXPECT_EQ(styled.result.thematicBreaks, rule) << c.after.toStdString();
        EXPECT_EQ(styled.result.hiddenRanges, rule) << c.after.toStdString();
    }
}

TEST(MarkdownStyler, ADestinationThatIsNoUrlKeepsColourAndHiddenDelimiters)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // The space inside the angle brackets leaves the text without a link attribute, yet it is
    // still coloured and underlined. The second hidden range {2,8} runs from the closing bracket
    // to the end.
    const test::Styled styled = style(styler, QStringLiteral("[a](<b c>)"));
    const TextAttributes& link = styled.storage.attributesAt(1);
    EXPECT_FALSE(link.link);
    EXPECT_EQ(link.foregroundColor, styler.theme.linkColor);
    EXPECT_EQ(link.underlineStyle, LineStyle::single);
    EXPECT_EQ(styled.result.hiddenRanges, (std::vector<TextRange>{{0, 1}, {2, 8}}));
}

TEST(InlineStyles, AsteriskRunsCountUpToThreeInsideTheRange)
{
    const QString text = QStringLiteral("x****a****");
    // Asterisks stand at 1 to 4 and 6 to 9, with "a" at 5. {1,9} has four at either end and counts
    // three. {9,1} has more asterisks before it, but the closing count stops at the start of the
    // range. {6,2} expects an opening count of 3, which takes in the asterisk at 8, just past the
    // range.
    const struct {
        TextRange range;
        std::pair<qsizetype, qsizetype> expected;
    } cases[] = {
        {{1, 9}, {3, 3}},
        {{2, 7}, {3, 3}},
        {{3, 5}, {2, 2}},
        {{6, 2}, {3, 2}},
        {{0, 3}, {0, 2}},
        {{5, 1}, {0, 0}},
        {{9, 1}, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineStyles::asteriskRuns(text, c.range), c.expected) << c.range.location << "," << c.range.length;
}

TEST(FinishingPasses, ARunWithoutAFontCollapsesInTheBodyFontAtAHundredthOfAPoint)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("abcdef");
    const MarkdownDocument document(text);
    AttributedText storage(text);
    TextAttributes code;
    code.font = styler.theme.codeFont;
    // Only "ef" carries a font. The hidden range {1,4} below covers "bcde" and so crosses from
    // bare text into the code font: "e" has to shrink in its own family, while "f" keeps its size
    // and "a" stays without attributes.
    storage.addAttributes(code, {4, 2});
    StylingResult result;
    StylingRun run{styler, storage, document, {0, text.size()}, result};
    FinishingPasses::collapseHiddenSyntax(run, {{1, 4}});

    const TextAttributes& bare = storage.attributesAt(1);
    ASSERT_TRUE(bare.font);
    EXPECT_EQ(bare.font->family(), styler.theme.bodyFont.family());
    EXPECT_DOUBLE_EQ(Font::pointSize(*bare.font), 0.01);
    EXPECT_EQ(bare.foregroundColor, QColor(Qt::transparent));
    EXPECT_EQ(storage.attributesAt(4).font->family(), styler.theme.codeFont.family());
    EXPECT_DOUBLE_EQ(Font::pointSize(*storage.attributesAt(4).font), 0.01);
    EXPECT_TRUE(storage.attributesAt(0).isEmpty());
    EXPECT_EQ(Font::pointSize(*storage.attributesAt(5).font), Font::pointSize(styler.theme.codeFont));
}

TEST(FinishingPasses, LayOutMathKernsTheFirstCharacterOfEachFormulaInsideTheText)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("a $x$ b");
    const MarkdownDocument document(text);
    AttributedText storage(text);
    StylingResult result;
    // The first formula covers "$x$" and is 12.5 wide, which becomes the kern at 2. The second
    // starts on the last character, but its range ends at 10 in a text of 7, so it gets no kern.
    result.math = {{{2, 3}, QUrl(QStringLiteral("brellonwick-math:/1")), {12.5, 10}, 2},
        {{6, 4}, QUrl(QStringLiteral("brellonwick-math:/2")), {30, 10}, 2}};
    StylingRun run{styler, storage, document, {0, text.size()}, result};
    FinishingPasses::layOutMath(run);
    EXPECT_EQ(storage.attributesAt(2).kern, 12.5);
    EXPECT_FALSE(storage.attributesAt(3).kern);
    EXPECT_FALSE(storage.attributesAt(6).kern);
}

} // namespace
} // namespace bw

namespace bw {
namespace {

TEST(FinishingPasses, LayOutTablesKernsCellsToTheirAlignedColumnStarts)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("x|y\nlong|z");
    const MarkdownDocument document(text);
    TextAttributes body;
    body.font = styler.theme.bodyFont;
    AttributedText storage(text, body);
    StylingResult result;
    // Two rows of cell ranges, "x" and "y", then "long" and "z", with the first column
    // right-aligned and the second centred. The range {3,1}, the line break between the rows,
    // comes back below as the range of the table's rule.
    styler.pendingTables = {{{{{0, 1}, {2, 1}}, {{4, 4}, {9, 1}}}, {TableAlignment::right, TableAlignment::center},
        {3, 1}, std::make_shared<const TableCellWidths>()}};
    StylingRun run{styler, storage, document, {0, text.size()}, result};
    FinishingPasses::layOutTables(run);

    const auto width = [&](TextRange r) { return TableColumns::cellWidth(storage, r); };
    const qreal gap = TableColumns::gap(styler.theme.bodyFont);
    const qreal longWidth = width({4, 4});
    const qreal second = std::max(width({2, 1}), width({9, 1}));
    // Makes sure "x" is narrower than its column. Otherwise it would need no shift, and the
    // missing kern checked next would prove nothing.
    ASSERT_GT(longWidth, width({0, 1}));
    // "x" is right-aligned but begins the text: nothing to put a kern on.
    EXPECT_FALSE(storage.attributesAt(0).kern);
    // A cell is moved by a kern on the character before it. A centred cell gets the gap plus half
    // of what its column has to spare; the wider of "y" and "z" therefore gets the gap alone.
    EXPECT_DOUBLE_EQ(*storage.attributesAt(1).kern, gap + (second - width({2, 1})) * 0.5);
    // "long" fills its column, so no kern before it.
    EXPECT_FALSE(storage.attributesAt(3).kern);
    EXPECT_DOUBLE_EQ(*storage.attributesAt(8).kern, gap + (second - width({9, 1})) * 0.5);
    ASSERT_EQ(result.tableRules.size(), 1u);
    EXPECT_EQ(result.tableRules[0].range, (TextRange{3, 1}));
    // The rule spans both columns and the single gap between them.
    EXPECT_DOUBLE_EQ(result.tableRules[0].width, longWidth + gap + second);
    // Each cell's width is kept for later keys, row by row.
    ASSERT_TRUE(result.tableRules[0].cells);
    EXPECT_EQ(result.tableRules[0].cells->row(1)[0], longWidth);
    EXPECT_EQ(result.tableRules[0].cells->row(0)[1], width({2, 1}));
    // Laying out uses up the pending tables, so a second pass would not find this one again.
    EXPECT_TRUE(styler.pendingTables.empty());
}

} // namespace
} // namespace bw

namespace bw {
namespace {

TEST(MarkdownStyler, HandsAScreenplayToTheScreenplayStylingWithTheLimit)
{
    const QString text = QStringLiteral("INT. HOUSE - DAY\n\nBOB\nHello there.\n");
    const MarkdownDocument document(text, true);
    // The script is dereferenced further down, so the test cannot go on without it.
    ASSERT_TRUE(document.screenplay());
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme().forScreenplay(), stores.context());
    styler.dimsUnfocusedBlocks = true;
    AttributedText storage(text);
    // The scene heading's line and the empty line after it.
    const TextRange limit{0, 18};
    // The caret at 20 is in "BOB", beyond the limit, which ends at 18. The styler must pass on
    // both as they are: the direct call below gets the same values and has to give the same result
    // and attributes.
    const StylingResult result = styler.applyStyles(storage, document, 20, limit);

    AttributedText expectedStorage(text);
    const StylingResult expected = ScreenplayStyler::apply(
        expectedStorage, *document.screenplay(), 20, {styler.theme, false, true, std::nullopt}, limit);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(StylingDump::attributes(storage, styler.theme), StylingDump::attributes(expectedStorage, styler.theme));
    EXPECT_TRUE(result.focusRange);
    EXPECT_FALSE(styler.typingCursor);
    // Nothing past the limit was touched.
    EXPECT_FALSE(storage.attributesAt(limit.max()).font);
}

} // namespace
} // namespace bw

namespace bw {
namespace {

// Quotes and lists nested hundreds deep, in sections of growing depth, inline constructs on every line.
QString nestedQuotesAndLists(qsizetype size)
{
    QString text;
    // Stops once the text has reached the size, so the result can be longer than asked for by part
    // of a line. Depth grows from 0 to 299 and starts over; the blank line at depth 0 separates
    // the sections.
    for (int line = 0; text.size() < size; ++line) {
        const int depth = line % 300;
        if (depth == 0)
            text += u'\n';
        // Sections alternate between two ways of nesting. In the first, depth 5 gives the markers
        // "> > - > > "; in the second, it gives ten spaces and one list marker.
        if ((line / 300) % 2 == 0) {
            for (int level = 0; level < depth; ++level)
                text += level % 3 == 2 ? QStringLiteral("- ") : QStringLiteral("> ");
        } else {
            text += QString(2 * depth, u' ') + QStringLiteral("- ");
        }
        text += QStringLiteral("*item **%1** [link](x)*\n").arg(line);
    }
    return text;
}

// Checks bounds only, and empty lists pass. A caller that expects elements has to check for them
// separately.
bool lieInside(const StylingResult& result, qsizetype length)
{
    const auto inside = [length](TextRange range) { return range.location >= 0 && range.max() <= length; };
    return std::all_of(result.hiddenRanges.begin(), result.hiddenRanges.end(), inside)
        && std::all_of(result.inlineElements.begin(), result.inlineElements.end(),
            [&](const InlineElement& element) { return inside(element.fullRange); });
}

// Each of these once overflowed the stack: the styler recursed once per level of nesting.
TEST(MarkdownStyler, NestingThousandsDeepStylesTheFirstHundredLevels)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // One character per level: the hidden range is as long as the number of levels styled, and the
    // markers after it stay visible.
    const QString quotes(18000, u'>');
    const auto quoted = style(styler, quotes);
    EXPECT_EQ(quoted.result.hiddenRanges, (std::vector<TextRange>{{0, StylingRun::deepestNesting}}));
    EXPECT_EQ(quoted.result.callouts.size(), size_t(StylingRun::deepestNesting));

    const QString items = QStringLiteral("- ").repeated(8000) + u'x';
    const auto listed = style(styler, items);
    EXPECT_TRUE(listed.result.glyphSubstitutions.contains(0));
    EXPECT_TRUE(lieInside(listed.result, items.size()));

    // Each "*a " opens a level that a " b*" closes at the far end, making 20000 nested pairs.
    // Elements are recorded down to the deepest level allowed and no further.
    const QString emphasis = QStringLiteral("*a ").repeated(20000) + u'x' + QStringLiteral(" b*").repeated(20000);
    const auto emphasised = style(styler, emphasis);
    EXPECT_EQ(emphasised.result.inlineElements.size(), size_t(StylingRun::deepestNesting));
    EXPECT_TRUE(lieInside(emphasised.result, emphasis.size()));

    const QString document = nestedQuotesAndLists(1024 * 1024);
    const auto styled = style(styler, document);
    EXPECT_EQ(styled.storage.string(), document);
    EXPECT_FALSE(styled.result.inlineElements.empty());
    EXPECT_TRUE(lieInside(styled.result, document.size()));
}

TEST(InlineStyles, ConstructsNestedPastTheHundredthLevelStayPlainText)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // One level below the limit, exactly at it and one above, where the innermost pair must be
    // left as text.
    for (const int depth : {StylingRun::deepestNesting - 1, StylingRun::deepestNesting, StylingRun::deepestNesting + 1}) {
        const QString text = QStringLiteral("**a ").repeated(depth) + u'x' + QStringLiteral(" b**").repeated(depth);
        const auto styled = style(styler, text);
        EXPECT_EQ(styled.result.inlineElements.size(), size_t(std::min(depth, StylingRun::deepestNesting))) << depth;
        // Outer elements come before inner ones, so the last is the innermost. Each "**a " is four
        // characters long: with three levels it would start at 8.
        const TextRange innermost = styled.result.inlineElements.back().fullRange;
        EXPECT_EQ(innermost.location, 4 * (std::min(depth, StylingRun::deepestNesting) - 1)) << depth;
    }
}

} // namespace
} // namespace bw
