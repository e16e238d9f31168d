/*
 * Builds a list nested twenty levels past StylingRun::deepestNesting and checks that bullets and
 * growing indents stop at that limit.
 */
#include "styling/StylingRun.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(ListStyles, ListsNestedPastTheHundredthLevelStayPlainText)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const int deepest = StylingRun::deepestNesting;
    QString text;
    std::vector<qsizetype> markers;
    for (int depth = 0; depth < deepest + 20; ++depth) {
        // Two more spaces per level put an item inside the one before it. The position of its "-"
        // is noted before the text is added.
        text += QString(2 * depth, u' ');
        markers.push_back(text.size());
        text += QStringLiteral("- item\n");
    }
    const auto styled = test::style(styler, text);
    std::vector<qsizetype> substituted;
    for (const auto& [position, glyph] : styled.result.glyphSubstitutions)
        substituted.push_back(position);
    // Markers up to the limit get a substitute glyph; later ones must be absent from the map.
    EXPECT_EQ(substituted, std::vector<qsizetype>(markers.begin(), markers.begin() + deepest));
    // The deeper lines belong to the hundredth item and take its indent.
    const auto indentAt = [&](qsizetype i) { return styled.storage.attributesAt(i).paragraphStyle->firstLineHeadIndent; };
    EXPECT_EQ(indentAt(markers.back()), indentAt(markers[deepest - 1]));
    // Shows that the indent still grew at the last allowed level, so the equality above is not the
    // result of a flat list.
    EXPECT_GT(indentAt(markers[deepest - 1]), indentAt(markers[deepest - 2]));
}

} // namespace
} // namespace bw
