/*
 * Checks which paragraphs become a display formula's image, and how a formula too wide for the
 * column is fitted into it.
 */
#include "platform/Font.h"
#include "rendering/MathRenderer.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(BlockMath, FormulaWiderThanTheColumnIsScaledToItKeepingItsProportions)
{
    const QString formula = QStringLiteral("a+b+c+d+e+f+g+h");
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    // Rendered with the size, colour and flag the styler is expected to use, since the URLs are
    // compared below.
    const auto natural
        = stores.math.render(formula, Font::pointSize(styler.theme.bodyFont) * 1.1, styler.theme.textColor, true);
    ASSERT_TRUE(natural);
    // Half the natural width, so both sides must shrink by half and the line height with them. The
    // URL stays that of the full-size picture.
    styler.columnWidth = natural->size.width() / 2;

    const test::Styled styled = test::style(styler, QStringLiteral("$$") + formula + QStringLiteral("$$\n"));
    ASSERT_EQ(styled.result.images.size(), 1u);
    const ImagePlacement& image = styled.result.images.front();
    EXPECT_EQ(image.url, natural->url);
    EXPECT_DOUBLE_EQ(image.size.width(), natural->size.width() / 2);
    EXPECT_DOUBLE_EQ(image.size.height(), natural->size.height() / 2);
    EXPECT_DOUBLE_EQ(styled.storage.attributesAt(0).paragraphStyle->maximumLineHeight, image.size.height());
}

TEST(BlockMath, ParagraphsThatAreNoSingleDisplayFormulaAreLeftToOtherPasses)
{
    // In order: nothing between the dollars, two formulas in one paragraph, an inline formula,
    // text after the formula, and a brace left open.
    const char* const texts[] = {"$$ $$\n", "$$a$$ and $$b$$\n", "$x$\n", "$$x$$ is a formula\n", "$$\\frac{a$$\n"};
    for (const char* text : texts) {
        StylingStores stores;
        MarkdownStyler styler(test::stylingTheme(), stores.context());
        const test::Styled styled = test::style(styler, QString::fromUtf8(text));
        EXPECT_TRUE(styled.result.images.empty()) << text;
    }
}

} // namespace
} // namespace bw
