/*
 * Checks how type settings and a palette become the fonts, spacing, column width and colours of a
 * MarkdownTheme. MarkdownTheme::make builds one from values passed in, while
 * MarkdownTheme::current reads the stored defaults and keeps what it built until an input changes.
 * To tell a kept theme from a rebuilt one, the last test takes the bundled fonts away for a while.
 * That changes the font database of the whole process, so it has to be undone before anything else
 * looks for those families.
 */
#include "support/QtPrinting.h"
#include "support/ScopedDefaults.h"

#include "platform/BundledFonts.h"
#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "settings/TypeKeys.h"
#include "styling/theme/MarkdownTheme.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>

namespace bw {
namespace {

// Fills the aggregate by position, so the order has to match TypeSettings. The 65 is the column
// width in characters, and book turns on the first-line indent.
TypeSettings settings(qreal baseSize = 20, qreal lineHeight = 1.15, qreal spacing = 0, bool book = false,
    QString family = QStringLiteral("Gelasio"))
{
    return {family, baseSize, lineHeight, spacing, 65, book};
}

qreal points(const QFont& font)
{
    return Font::pointSize(font);
}

TEST(MarkdownTheme, DefaultScreenSettingsWithTheLightPalette)
{
    const MarkdownTheme theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
    EXPECT_EQ(theme.bodyFont.family(), QStringLiteral("Gelasio"));
    EXPECT_EQ(points(theme.bodyFont), 20);
    EXPECT_EQ(theme.paragraphSpacing, 0);
    EXPECT_EQ(theme.blankLineScale, 1);
    EXPECT_EQ(theme.firstLineIndent, 0);
    EXPECT_EQ(theme.contentWidthInCharacters, 65);
    EXPECT_EQ(theme.codeKeywordColor, QColor(0, 76, 153));
    EXPECT_EQ(theme.codeStringColor, QColor(21, 88, 31));
    EXPECT_EQ(theme.codeNumberColor, QColor(128, 52, 0));
    EXPECT_EQ(theme.backgroundColor, QColor(248, 248, 248));
    EXPECT_FALSE(theme.prefersDarkAppearance);
    EXPECT_FALSE(theme.accentColor);
    // rgb() leaves out the alpha, so opacity is compared separately, with a tolerance because
    // QColor stores it as an integer.
    EXPECT_EQ(theme.codeCommentColor.rgb(), QColor(29, 29, 29).rgb());
    EXPECT_NEAR(theme.codeCommentColor.alphaF(), 0.6, 0.001);
    EXPECT_NEAR(theme.completedTaskColor.alphaF(), 0.5, 0.001);
    EXPECT_NEAR(theme.thematicBreakColor.alphaF(), 0.5, 0.001);
}

TEST(MarkdownTheme, MetricsFollowTheTypeSettings)
{
    struct Case {
        TypeSettings type;
        qreal h1, h2, h3, h4;
        qreal firstLineIndent;
        qreal blankLineScale;
    };
    // Headings are 2, 1.6, 1.3 and 1.1 times the base size once that is held within 8 to 32: size
    // 4 gives an h1 of 16 and size 50 one of 64. The book indent is 1.5 times the held size,
    // rounded, so 15 gives 22.5 and then 23. Blank lines scale by 1 plus the spacing, held within
    // 0 to 1: -0.5 gives 0.5, -3 gives 0 and 0.5 gives 1.
    const Case cases[] = {
        {settings(20), 40, 32, 26, 22, 0, 1},
        {settings(15, 1.15, 0, true), 30, 24, 19.5, 16.5, 23, 1},
        {settings(20, 1.15, 0, true), 40, 32, 26, 22, 30, 1},
        {settings(9, 1.15, 0, true), 18, 14.4, 11.7, 9.9, 14, 1},
        {settings(12, 1.15, -0.5), 24, 19.2, 15.6, 13.2, 0, 0.5},
        {settings(12, 1.15, -3), 24, 19.2, 15.6, 13.2, 0, 0},
        {settings(12, 1.15, 0.5), 24, 19.2, 15.6, 13.2, 0, 1},
        {settings(4), 16, 12.8, 10.4, 8.8, 0, 1},
        {settings(50, 1.15, 0, true), 64, 51.2, 41.6, 35.2, 48, 1},
    };
    for (const Case& c : cases) {
        const MarkdownTheme theme = MarkdownTheme::make(c.type, ColorTheme::light());
        const std::string label
            = "size " + std::to_string(c.type.baseSize) + " spacing " + std::to_string(c.type.paragraphSpacing);
        EXPECT_NEAR(points(theme.h1Font), c.h1, 1e-6) << label;
        EXPECT_NEAR(points(theme.h2Font), c.h2, 1e-6) << label;
        EXPECT_NEAR(points(theme.h3Font), c.h3, 1e-6) << label;
        EXPECT_NEAR(points(theme.h4Font), c.h4, 1e-6) << label;
        for (const QFont& heading : {theme.h1Font, theme.h2Font, theme.h3Font, theme.h4Font}) {
            EXPECT_TRUE(Font::isBold(heading)) << label;
            EXPECT_EQ(heading.family(), QStringLiteral("Gelasio")) << label;
        }
        EXPECT_EQ(theme.firstLineIndent, c.firstLineIndent) << label;
        EXPECT_DOUBLE_EQ(theme.blankLineScale, c.blankLineScale) << label;
    }
}

TEST(MarkdownTheme, SpacingIsMeasuredInBodyLines)
{
    struct Case {
        qreal lineHeight;
        qreal spacing;
        qreal lineSpacingInLines;
        qreal paragraphSpacingInLines;
    };
    // Line spacing is the line height less 1, and paragraph spacing is the spacing times the line
    // height, but not below 0. For 1.5 and 0.5 that makes 0.5 and 0.75 lines; for 2.2 and -0.5 it
    // makes 1.2 and 0.
    const Case cases[] = {
        {1.0, 0, 0, 0},
        {2.0, 0, 1, 0},
        {1.5, 0.5, 0.5, 0.75},
        {1.0, 1, 0, 1},
        {2.2, -0.5, 1.2, 0},
    };
    for (const Case& c : cases) {
        const MarkdownTheme theme = MarkdownTheme::make(settings(18, c.lineHeight, c.spacing), ColorTheme::light());
        const qreal line = Font::lineHeight(theme.bodyFont);
        EXPECT_EQ(theme.lineSpacing, std::round(c.lineSpacingInLines * line)) << c.lineHeight << " " << c.spacing;
        EXPECT_EQ(theme.paragraphSpacing, std::round(c.paragraphSpacingInLines * line))
            << c.lineHeight << " " << c.spacing;
    }
}

TEST(MarkdownTheme, MissingFamilyUsesTheSystemFontAndBoldSystemHeadings)
{
    const MarkdownTheme theme = MarkdownTheme::make(
        settings(16, 1.15, 0, false, QStringLiteral("No Such Family Anywhere")), ColorTheme::light());
    EXPECT_EQ(theme.bodyFont.family(), Font::systemFamily());
    EXPECT_EQ(points(theme.bodyFont), 16);
    EXPECT_EQ(theme.h1Font.family(), Font::systemFamily());
    EXPECT_TRUE(Font::isBold(theme.h1Font));
    // The fallback font keeps the heading scale: 16 times 1.6 is 25.6.
    EXPECT_NEAR(points(theme.h2Font), 25.6, 1e-6);
}

TEST(MarkdownTheme, TraitFacesAreAddedOnlyWhereTheFamilyHasThem)
{
    const MarkdownTheme gelasio = MarkdownTheme::make(settings(), ColorTheme::light());
    EXPECT_TRUE(Font::isBold(gelasio.boldFont));
    EXPECT_FALSE(Font::isItalic(gelasio.boldFont));
    EXPECT_TRUE(Font::isItalic(gelasio.italicFont));
    EXPECT_FALSE(Font::isBold(gelasio.italicFont));
    EXPECT_TRUE(Font::isBold(gelasio.boldItalicFont));
    EXPECT_TRUE(Font::isItalic(gelasio.boldItalicFont));

    // Latin Modern Math has one upright face: the conversions return it unchanged.
    const MarkdownTheme math
        = MarkdownTheme::make(settings(20, 1.15, 0, false, QStringLiteral("Latin Modern Math")), ColorTheme::light());
    // Without this family the system font would stand in, and the comparisons below would say
    // nothing about a family with one face.
    ASSERT_EQ(math.bodyFont.family(), QStringLiteral("Latin Modern Math"));
    EXPECT_EQ(math.italicFont, math.bodyFont);
    EXPECT_EQ(math.boldFont, math.bodyFont);
    EXPECT_EQ(math.boldItalicFont, math.bodyFont);
}

TEST(MarkdownTheme, AmberCodeColoursFallBackToTheTextColour)
{
    const MarkdownTheme theme = MarkdownTheme::make(settings(), ColorTheme::amber());
    const QColor amber(255, 193, 112);
    EXPECT_EQ(theme.codeKeywordColor, amber);
    EXPECT_EQ(theme.codeStringColor, amber);
    EXPECT_EQ(theme.codeNumberColor, amber);
    EXPECT_EQ(theme.accentColor, amber);
    EXPECT_TRUE(theme.prefersDarkAppearance);
}

TEST(MarkdownTheme, ContentWidthIsTheMeasureInAverageCharacters)
{
    MarkdownTheme theme = MarkdownTheme::make(settings(), ColorTheme::light());
    theme.contentWidthInCharacters = 40;
    const qreal narrow = theme.contentWidth();
    theme.contentWidthInCharacters = 80;
    // Widths are whole numbers, so twice a rounded width can differ by 1 from the rounded double.
    EXPECT_NEAR(theme.contentWidth(), 2 * narrow, 1.0);
    EXPECT_EQ(theme.contentWidth(), std::round(theme.contentWidth()));

    // A larger body font widens the column, and the old size gives the old width back.
    const qreal wide = theme.contentWidth();
    const QFont body = theme.bodyFont;
    theme.bodyFont.setPointSizeF(2 * body.pointSizeF());
    // Glyph advances need not scale exactly with the point size, so 5 percent is allowed here,
    // while going back to the old font must give exactly the old width.
    EXPECT_NEAR(theme.contentWidth(), 2 * wide, 0.05 * wide);
    theme.bodyFont = body;
    EXPECT_EQ(theme.contentWidth(), wide);

    // With a monospaced face every character has the same width, and the measure holds all 63.
    MarkdownTheme screenplay = theme.forScreenplay();
    const qreal cells = 63 * QFontMetricsF(screenplay.bodyFont).horizontalAdvance(u'M');
    EXPECT_GE(screenplay.contentWidth(), cells);
    EXPECT_LT(screenplay.contentWidth(), cells + 1);
}

TEST(MarkdownTheme, HighlightColours)
{
    using MarkdownExtensions::HighlightColour;
    using SystemAppearance::SystemColor;
    const MarkdownTheme dark = MarkdownTheme::make(settings(), ColorTheme::dark());
    const MarkdownTheme light = MarkdownTheme::make(settings(), ColorTheme::light());
    // Yellow has a fixed colour in each palette. The colours in the table below take the system
    // colour for dark or light and add transparency: alpha 0.45 on dark, 0.3 on light.
    EXPECT_EQ(dark.highlightColorFor(HighlightColour::yellow), QColor(102, 81, 0));
    EXPECT_EQ(light.highlightColorFor(HighlightColour::yellow), QColor(255, 226, 112));
    struct Case {
        HighlightColour colour;
        SystemColor system;
    };
    const Case cases[] = {
        {HighlightColour::red, SystemColor::red},
        {HighlightColour::orange, SystemColor::orange},
        {HighlightColour::green, SystemColor::green},
        {HighlightColour::blue, SystemColor::blue},
        {HighlightColour::purple, SystemColor::purple},
    };
    for (const Case& c : cases) {
        const QColor onDark = dark.highlightColorFor(c.colour);
        const QColor onLight = light.highlightColorFor(c.colour);
        EXPECT_EQ(onDark.rgb(), SystemAppearance::color(c.system, true).rgb());
        EXPECT_NEAR(onDark.alphaF(), 0.45, 0.001);
        EXPECT_EQ(onLight.rgb(), SystemAppearance::color(c.system, false).rgb());
        EXPECT_NEAR(onLight.alphaF(), 0.3, 0.001);
    }
}

// The paths of the bundled font files.
QStringList bundledFontFiles()
{
    // The first search path that holds a font file wins, and later ones are not read. entryList
    // gives bare names, so they are joined to the directory.
    for (const QString& path : BundledFonts::searchPaths()) {
        const QDir dir(path);
        QStringList files = dir.entryList({"*.otf", "*.ttf"}, QDir::Files);
        for (QString& file : files)
            file = dir.filePath(file);
        if (!files.isEmpty())
            return files;
    }
    return {};
}

// Takes the bundled faces out of the font database while it lives.
class WithoutBundledFonts {
public:
    WithoutBundledFonts()
    {
        // Qt drops the faces fontconfig was given as a folder along with its own application
        // fonts, and only when it has some of its own to drop.
        QFontDatabase::addApplicationFont(bundledFontFiles().value(0));
        QFontDatabase::removeAllApplicationFonts();
    }
    ~WithoutBundledFonts()
    {
        // The removal reached the whole process, so the bundled files are added back one by one
        // for the code that runs afterwards.
        for (const QString& file : bundledFontFiles())
            QFontDatabase::addApplicationFont(file);
    }
    // A copy would add the fonts back in its own destructor, even while the original still needs
    // them gone.
    WithoutBundledFonts(const WithoutBundledFonts&) = delete;
    WithoutBundledFonts& operator=(const WithoutBundledFonts&) = delete;
};

TEST(MarkdownTheme, CurrentRebuildsOnlyWhenItsInputsChange)
{
    test::ScopedDefaults defaults;
    // These setters take the value before the key. The choice is written before the first call,
    // which builds the theme that later calls are compared with.
    defaults.standard().setString(QStringLiteral("light"), QStringLiteral("appTheme"));
    const MarkdownTheme first = MarkdownTheme::current(false);
    EXPECT_EQ(first.bodyFont.family(), QStringLiteral("Gelasio"));
    EXPECT_EQ(first.backgroundColor, ColorTheme::light().page);

    {
        // With the bundled faces gone, a fresh build could no longer find Gelasio: only the
        // cache can still answer with it.
        const WithoutBundledFonts gone;
        // GTEST_SKIP returns from the test, and the destructor of gone still puts the fonts back
        // on the way out.
        if (Font::hasFamily(QStringLiteral("Gelasio")))
            GTEST_SKIP() << "Gelasio is installed on this machine, so removing the bundled faces shows nothing";
        EXPECT_EQ(MarkdownTheme::current(false), first);
        EXPECT_EQ(MarkdownTheme::current(true), first) << "a fixed choice ignores the desktop";

        // A new stored choice is a changed input, so the theme is built again; the system font in
        // the result confirms that Gelasio was out of reach.
        defaults.standard().setString(QStringLiteral("dark"), QStringLiteral("appTheme"));
        const MarkdownTheme rebuilt = MarkdownTheme::current(false);
        EXPECT_EQ(rebuilt.backgroundColor, ColorTheme::dark().page);
        EXPECT_EQ(rebuilt.bodyFont.family(), Font::systemFamily());
    }
    ASSERT_TRUE(Font::hasFamily(QStringLiteral("Gelasio")));

    // Another change of choice replaces the theme that was cached with the system font. Under auto
    // the desktop flag counts, so the two calls below must differ.
    defaults.standard().setString(QStringLiteral("auto"), QStringLiteral("appTheme"));
    EXPECT_EQ(MarkdownTheme::current(false).backgroundColor, ColorTheme::light().page);
    EXPECT_EQ(MarkdownTheme::current(true).backgroundColor, ColorTheme::dark().page);
    defaults.standard().setDouble(14, QStringLiteral("baseSize"));
    EXPECT_EQ(points(MarkdownTheme::current(true).bodyFont), 14);
    EXPECT_EQ(MarkdownTheme::current(true).bodyFont.family(), QStringLiteral("Gelasio"));
}

} // namespace
} // namespace bw
