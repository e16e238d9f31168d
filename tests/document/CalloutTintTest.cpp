/*
 * Checks with tables of cases how callout type words map to tints and how a leading colour marker
 * is read, then that colours and their raw values convert both ways.
 */
#include "document/CalloutTint.h"
#include "document/HighlightColour.h"

#include <gtest/gtest.h>

using namespace bw::MarkdownExtensions;

// Letter case is ignored, and an empty type word gives blue.
TEST(CalloutTint, ByTypeWord)
{
    const struct {
        const char* type;
        CalloutTint tint;
    } cases[] = {
        {"WARNING", CalloutTint::orange},
        {"Bug", CalloutTint::red},
        {"note", CalloutTint::blue},
        {"todo", CalloutTint::blue},
        {"Done", CalloutTint::green},
        {"example", CalloutTint::purple},
        {"tldr", CalloutTint::cyan},
        {"cite", CalloutTint::gray},
        {"quote", CalloutTint::gray},
        {"faq", CalloutTint::orange},
        {"fail", CalloutTint::red},
        {"", CalloutTint::blue},
    };
    for (const auto& c : cases)
        EXPECT_EQ(calloutTint(QString::fromUtf8(c.type)), c.tint) << c.type;
}

// Lengths count UTF-16 units: each circle is a surrogate pair, hence 2, and the bytes EF B8 8F add
// the variation selector U+FE0F, hence 3. A marker with no text after it gives nothing.
TEST(HighlightColour, LeadingMarker)
{
    const struct {
        const char* text;
        std::optional<LeadingHighlight> expected;
    } cases[] = {
        {"🟢 text", LeadingHighlight{HighlightColour::green, 2}},
        {"🟢\xEF\xB8\x8Ftext", LeadingHighlight{HighlightColour::green, 3}},
        {"🟡x", LeadingHighlight{HighlightColour::yellow, 2}},
        {"🟣x", LeadingHighlight{HighlightColour::purple, 2}},
        {"🟢", std::nullopt},
        {"🟢\xEF\xB8\x8F", std::nullopt},
        {"plain", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leadingHighlight(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(HighlightColour, RawValuesAndMarkers)
{
    for (const HighlightColour colour : allHighlightColours) {
        EXPECT_EQ(highlightColour(rawValue(colour)), colour);
        // Yellow alone has an empty marker, yet its raw value cannot be empty, since the empty
        // string maps to no colour below.
        EXPECT_EQ(marker(colour).isEmpty(), colour == HighlightColour::yellow);
    }
    EXPECT_EQ(rawValue(HighlightColour::red), QString::fromUtf8("🔴"));
    EXPECT_EQ(highlightColour(u"⚪"), std::nullopt);
    EXPECT_EQ(highlightColour(u""), std::nullopt);
}
