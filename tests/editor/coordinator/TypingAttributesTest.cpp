#include "editor/coordinator/TypingAttributes.h"

#include "EditorTestSupport.h"
#include "platform/Font.h"
#include "text/AttributedText.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(TypingAttributes, FollowTheTextTheCaretJoins)
{
    test::TestStyler styler;
    TextAttributes atEnd;
    atEnd.font = Font::system(17);

    // At the very end of a text ending in a newline: the body's attributes.
    const auto ending = test::styledEngine(styler, QStringLiteral("# Title\n"), 0);
    EXPECT_EQ(TypingAttributes::at(ending->text(), 8, atEnd), atEnd);

    // After hidden markers at a line start: the first visible character's, not the collapsed ones.
    const auto bold = test::styledEngine(styler, QStringLiteral("words\n**bold** x"), 0);
    const auto afterMarkers = TypingAttributes::at(bold->text(), 6, atEnd);
    ASSERT_TRUE(afterMarkers && afterMarkers->font);
    EXPECT_GE(Font::pointSize(*afterMarkers->font), 1);
    EXPECT_TRUE(afterMarkers->font->bold());

    // On a collapsed line the view keeps what it has.
    AttributedText collapsed(QStringLiteral("one\n[a]: b\nthree"));
    TextAttributes line;
    line.paragraphStyle = ParagraphStyle{};
    line.paragraphStyle->maximumLineHeight = 0.01;
    collapsed.setAttributes(line, {4, 7});
    EXPECT_EQ(TypingAttributes::at(collapsed, 6, atEnd), std::nullopt);
    EXPECT_EQ(TypingAttributes::at(AttributedText(), 0, atEnd), std::nullopt);
}

} // namespace
} // namespace bw
