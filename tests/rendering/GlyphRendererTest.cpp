#include "rendering/GlyphRenderer.h"

#include "platform/Font.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(GlyphRenderer, AnswersOnlyTheFontsOwnGlyphs)
{
    const QFont text = Font::system(20);
    const QFont signs = Font::signs(20);
    struct Case {
        char16_t character;
        const QFont& font;
        bool has;
    };
    const Case cases[] = {
        {u'a', text, true}, {u'\u2022', text, true},
        // The checked box is missing from the text face: no glyph, not a fallback face's one.
        {u'\u2611', text, false}, {u'\u2611', signs, true},
        {char16_t(0xD83D), signs, false}, // half of a surrogate pair
    };
    for (const Case& c : cases) {
        const auto glyph = GlyphRenderer::glyph(c.character, c.font);
        EXPECT_EQ(glyph.has_value(), c.has) << std::hex << int(c.character) << " in " << c.font.family().toStdString();
        if (glyph) {
            EXPECT_NE(*glyph, 0u);
        }
    }
    EXPECT_NE(GlyphRenderer::glyph(u'a', text), GlyphRenderer::glyph(u'b', text));
}

} // namespace
} // namespace bw
