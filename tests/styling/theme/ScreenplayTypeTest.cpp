/*
 * Checks which faces ScreenplayType hands out and how forScreenplay() turns a Markdown theme into
 * a screenplay one. The font tests ask for a face by size, bold and italic and compare what they
 * get, so they depend on Courier Prime and Latin Modern Math being installed. The theme tests
 * build a theme of known body size with themeWithBody(), derive the screenplay theme and compare
 * the two.
 */
#include "platform/Font.h"
#include "styling/theme/MarkdownTheme.h"
#include "styling/theme/ScreenplayType.h"
#include "support/QtPrinting.h"

#include <QFontInfo>
#include <gtest/gtest.h>

namespace bw {
namespace {

MarkdownTheme themeWithBody(qreal baseSize)
{
    return MarkdownTheme::make({QStringLiteral("Gelasio"), baseSize, 1.6, 0.8, 70, true}, ColorTheme::light());
}

TEST(ScreenplayType, FacesComeFromCourierPrime)
{
    struct Case {
        bool bold;
        bool italic;
        QString face;
    };
    const Case cases[]
        = {{false, false, "Regular"}, {true, false, "Bold"}, {false, true, "Italic"}, {true, true, "Bold Italic"}};
    for (const Case& c : cases) {
        const QFont font = ScreenplayType::font(12, c.bold, c.italic);
        EXPECT_EQ(font.family(), QStringLiteral("Courier Prime"));
        // The face drawn, not a slanted or emboldened stand-in.
        EXPECT_EQ(QFontInfo(font).styleName(), c.face);
        EXPECT_EQ(Font::isBold(font), c.bold);
        EXPECT_EQ(Font::isItalic(font), c.italic);
        EXPECT_EQ(Font::pointSize(font), 12);
    }
}

TEST(ScreenplayType, FallsBackFaceByFaceToTheNextFamily)
{
    const auto italic = ScreenplayType::firstFace(
        {QStringLiteral("No Such Family Anywhere"), QStringLiteral("Courier")}, 10, false, true);
    // The face is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(italic);
    // The system may answer to Courier with another family, so the expected name is the resolved
    // one.
    EXPECT_EQ(italic->family(), Font::resolvedFamily(QStringLiteral("Courier")));
    EXPECT_TRUE(Font::isItalic(*italic));

    // A family without the asked face does not count, even though it is installed.
    EXPECT_FALSE(ScreenplayType::firstFace({QStringLiteral("Latin Modern Math")}, 10, true, false));
    // The regular face of the same family is found, so the refusal above comes from the missing
    // bold face and not from a missing family.
    EXPECT_TRUE(ScreenplayType::firstFace({QStringLiteral("Latin Modern Math")}, 10, false, false));
}

TEST(ScreenplayType, ScreenplayThemeSizesFollowTheBody)
{
    struct Case {
        qreal body;
        qreal screenplay;
    };
    // The expected sizes are four fifths of the body, rounded to the nearest half point: 20 gives
    // 16 exactly, 12 gives 9.6 and so 9.5, 13 gives 10.4 and so 10.5.
    const Case cases[] = {{20, 16}, {15, 12}, {12, 9.5}, {13, 10.5}, {8, 6.5}, {32, 25.5}};
    for (const Case& c : cases) {
        const MarkdownTheme screenplay = themeWithBody(c.body).forScreenplay();
        for (const QFont& face : {screenplay.bodyFont, screenplay.codeFont, screenplay.boldFont, screenplay.italicFont,
                 screenplay.boldItalicFont})
            EXPECT_DOUBLE_EQ(Font::pointSize(face), c.screenplay) << c.body;
    }
}

TEST(ScreenplayType, ScreenplayThemeReplacesFacesSpacingsAndMeasureOnly)
{
    const MarkdownTheme markdown = themeWithBody(20);
    // The zeros expected below show a change only if the Markdown theme starts above zero.
    ASSERT_GT(markdown.firstLineIndent, 0);
    ASSERT_GT(markdown.paragraphSpacing, 0);
    ASSERT_GT(markdown.lineSpacing, 0);
    const MarkdownTheme screenplay = markdown.forScreenplay();
    EXPECT_EQ(screenplay.firstLineIndent, 0);
    EXPECT_EQ(screenplay.paragraphSpacing, 0);
    EXPECT_EQ(screenplay.lineSpacing, 0);
    EXPECT_EQ(screenplay.blankLineScale, 1.0);
    EXPECT_EQ(screenplay.contentWidthInCharacters, 63);
    EXPECT_EQ(screenplay.bodyFont, screenplay.codeFont);
    EXPECT_TRUE(Font::isBold(screenplay.boldFont) && !Font::isItalic(screenplay.boldFont));
    EXPECT_TRUE(Font::isItalic(screenplay.italicFont) && !Font::isBold(screenplay.italicFont));
    EXPECT_TRUE(Font::isBold(screenplay.boldItalicFont) && Font::isItalic(screenplay.boldItalicFont));

    // Puts back the fields the screenplay theme may change, so that a difference in any other
    // compared field fails the test. A further field that forScreenplay() is meant to change has
    // to be added here.
    MarkdownTheme restored = screenplay;
    restored.bodyFont = markdown.bodyFont;
    restored.codeFont = markdown.codeFont;
    restored.boldFont = markdown.boldFont;
    restored.italicFont = markdown.italicFont;
    restored.boldItalicFont = markdown.boldItalicFont;
    restored.lineSpacing = markdown.lineSpacing;
    restored.paragraphSpacing = markdown.paragraphSpacing;
    restored.blankLineScale = markdown.blankLineScale;
    restored.firstLineIndent = markdown.firstLineIndent;
    restored.contentWidthInCharacters = markdown.contentWidthInCharacters;
    restored.isFixedPitchMeasure = markdown.isFixedPitchMeasure;
    EXPECT_EQ(restored, markdown) << "headings, colours and paddings stay as they were";

    // 20 becomes 16, and four fifths of 16 is 12.8, which rounds to 13.
    EXPECT_DOUBLE_EQ(Font::pointSize(screenplay.forScreenplay().bodyFont), 13) << "applied twice, it shrinks again";
}

} // namespace
} // namespace bw
