/*
 * Covers code block styling from two sides: the static test for a text that is one HTML comment
 * and nothing else, and the colour and hiding of code fences as the caret moves, checked through a
 * full styling run.
 */
#include "styling/passes/CodeBlockStyles.h"

#include "styling/StylingStores.h"
#include "support/StylingHarness.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(CodeBlockStyles, RecognisesALoneHtmlComment)
{
    struct Case {
        const char* text;
        bool lone;
    };
    // Space and blank lines around the comment are allowed; other text, a second comment, a
    // missing end or an enclosing element is not.
    const Case cases[] = {
        {"<!-- note -->", true},
        {"  <!--\nmany\nlines\n-->\n\n", true},
        {"<!-- a --> b", false},
        {"<!-- a --> <!-- b -->", false},
        {"<!-- open", false},
        {"<div><!-- a --></div>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeBlockStyles::isLoneComment(QString::fromUtf8(c.text)), c.lone) << c.text;
}

// The golden fixtures' theme draws syntax in the text colour; here it differs, to see the fences.
TEST(CodeBlockStyles, ColoursTheFencesOnlyWhileTheCaretIsOnOne)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    styler.theme.syntaxColor = QColor(0x12, 0x34, 0x56);
    const QString text = QStringLiteral("```sh\necho hi\n```\n\nafter");
    struct Case {
        qsizetype caret;
        bool revealed;
    };
    // Carets 2 and 15 are on the opening and closing fence, 8 is in the code and 22 in "after". A
    // caret on either fence reveals both.
    for (const Case c : {Case{2, true}, Case{15, true}, Case{8, false}, Case{22, false}}) {
        const test::Styled styled = test::style(styler, text, c.caret);
        for (const qsizetype fence : {0, 14}) {
            const auto colour = styled.storage.attributesAt(fence).foregroundColor;
            EXPECT_EQ(colour == styler.theme.syntaxColor, c.revealed) << "caret " << c.caret << " fence " << fence;
        }
        EXPECT_EQ(styled.result.hiddenRanges.empty(), c.revealed) << "caret " << c.caret;
    }
}

} // namespace
} // namespace bw
