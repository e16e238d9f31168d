/*
 * Checks the path from a stored appearance choice to a palette: a raw string becomes an AppTheme,
 * and ColorTheme::forScreen combines that with whether the desktop is dark. The remaining tests
 * check that palettes compare field by field, which the comparison of the paper and light palettes
 * relies on.
 */
#include "support/QtPrinting.h"
#include "support/ScopedDefaults.h"

#include "settings/AppTheme.h"
#include "styling/theme/ColorTheme.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(AppTheme, RawValuesRoundTripAndAreCaseSensitive)
{
    for (AppTheme theme : AppThemes::allCases)
        EXPECT_EQ(AppThemes::fromRawValue(AppThemes::rawValue(theme)), theme);
    // The string is pinned here because the round trip above would pass with any set of distinct
    // strings.
    EXPECT_EQ(AppThemes::rawValue(AppTheme::automatic), QStringLiteral("auto"));
    for (const char* text : {"Dark", "AUTO", "", " light", "paper"})
        EXPECT_FALSE(AppThemes::fromRawValue(QString::fromUtf8(text))) << text;
}

TEST(ColorTheme, ScreenPaletteFollowsTheStoredChoice)
{
    struct Case {
        // Empty means the key is left unset, which is not the same as storing an empty string.
        // Both follow systemIsDark, as do a wrong letter case, a number and the rejected name
        // paper.
        std::optional<QVariant> stored;
        bool systemIsDark;
        const ColorTheme& expected;
    };
    const Case cases[] = {
        {std::nullopt, false, ColorTheme::light()},
        {std::nullopt, true, ColorTheme::dark()},
        {QVariant("auto"), true, ColorTheme::dark()},
        {QVariant("Dark"), false, ColorTheme::light()},
        {QVariant("Dark"), true, ColorTheme::dark()},
        {QVariant(""), true, ColorTheme::dark()},
        {QVariant(qint64(2)), false, ColorTheme::light()},
        {QVariant("light"), true, ColorTheme::light()},
        {QVariant("dark"), false, ColorTheme::dark()},
        {QVariant("amber"), false, ColorTheme::amber()},
        {QVariant("amber"), true, ColorTheme::amber()},
        {QVariant("paper"), false, ColorTheme::light()},
    };
    for (const Case& c : cases) {
        test::ScopedDefaults defaults;
        if (c.stored)
            defaults.standard().setValue(*c.stored, QStringLiteral("appTheme"));
        EXPECT_EQ(ColorTheme::forScreen(AppThemes::stored(), c.systemIsDark), c.expected)
            << (c.stored ? c.stored->toString().toStdString() : "(none)") << " dark=" << c.systemIsDark;
    }
}

TEST(ColorTheme, EqualityComparesEveryFieldIncludingOptionalOnes)
{
    EXPECT_NE(ColorTheme::light(), ColorTheme::paper());
    ColorTheme copy = ColorTheme::dark();
    EXPECT_EQ(copy, ColorTheme::dark());
    copy.codeKeyword.reset();
    EXPECT_NE(copy, ColorTheme::dark());
    ColorTheme dimmer = ColorTheme::dark();
    dimmer.focusDimOpacity = 0.36;
    EXPECT_NE(dimmer, ColorTheme::dark());
}

TEST(ColorTheme, PaperIsLightWithWhitePageAndBlackText)
{
    ColorTheme paper = ColorTheme::paper();
    EXPECT_EQ(paper.page, QColor(255, 255, 255));
    EXPECT_EQ(paper.text, QColor(0, 0, 0));
    // Once page and text are replaced, equality with the light palette shows that no other
    // compared field differs.
    paper.page = ColorTheme::light().page;
    paper.text = ColorTheme::light().text;
    EXPECT_EQ(paper, ColorTheme::light());
}

} // namespace
} // namespace bw
