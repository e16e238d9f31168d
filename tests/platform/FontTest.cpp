/*
 * Checks font lookup against the fonts installed for the test run: which family names resolve,
 * which faces and glyphs they carry, and what metrics come back. Lookup by name yields an
 * optional, which most tests dereference at once, so a missing bundled family breaks them as well
 * as the first test. The other helpers take a QFont and hand back a new one or a measurement,
 * leaving the font they were given as it was.
 */
#include "platform/Font.h"

#include <QFontDatabase>
#include <QRawFont>
#include <QStringList>
#include <gtest/gtest.h>

using namespace bw;

TEST(Font, BundledFamiliesAreInstalled)
{
    // A failure prints every installed family, which tells a font that was not installed from one
    // registered under another name.
    for (const char* family : {"Gelasio", "Inter", "IBM Plex Mono", "Courier Prime", "Latin Modern Math",
                               "DejaVu Sans", "DejaVu Sans Mono", "Courier"})
        EXPECT_TRUE(Font::hasFamily(QString::fromLatin1(family))) << family << " among " << QFontDatabase::families().join(QStringLiteral(", ")).toStdString();
}

TEST(Font, UnknownFamilyIsMissing)
{
    EXPECT_FALSE(Font::hasFamily(QStringLiteral("No Such Family Anywhere")));
    // QFont by itself silently substitutes another family for an unknown one, so the empty
    // optional is what tells a caller that the name was not found.
    EXPECT_FALSE(Font::named(QStringLiteral("No Such Family Anywhere"), 12).has_value());
    EXPECT_FALSE(Font::named(QString(), 12).has_value());
}

TEST(Font, CourierIsServedByNimbusMono)
{
    // The request is in lower case and the family that comes back has another name: lookup ignores
    // case here, and callers must not expect family() to repeat what they asked for.
    const auto font = Font::named(QStringLiteral("courier"), 12);
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->family(), QStringLiteral("Nimbus Mono PS"));
}

// Each face of the bundled Courier Prime names itself and has every Latin letter, Polish ones
// included, 0.6 em wide: ten characters to the inch at 12 points.
TEST(Font, CourierPrimeIsBundledWholeInEachFace)
{
    const QString letters = QStringLiteral("MiąćęłńóśźżĄĆĘŁŃÓŚŹŻ ");
    const struct {
        bool bold, italic;
        const char* style;
    } faces[]
        = {{false, false, "Regular"}, {true, false, "Bold"}, {false, true, "Italic"}, {true, true, "Bold Italic"}};
    for (const auto& face : faces) {
        // QRawFont resolves to the face really matched, so the family and style names below
        // describe that face and not the request.
        QRawFont raw = QRawFont::fromFont(
            Font::withTraits(*Font::named(QStringLiteral("Courier Prime"), 12), face.bold, face.italic));
        // In the face's own units: advances at small sizes are rounded.
        raw.setPixelSize(raw.unitsPerEm());
        EXPECT_EQ(raw.familyName(), QStringLiteral("Courier Prime")) << face.style;
        EXPECT_EQ(raw.styleName(), QString::fromLatin1(face.style));
        for (const QChar c : letters)
            EXPECT_TRUE(raw.supportsCharacter(c)) << face.style << ": " << QString(c).toStdString();
        // With 1000 units to the em, an advance of 600 gives 0.6; the tolerance allows about one
        // unit either way.
        for (const QPointF advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(letters)))
            EXPECT_NEAR(advance.x() / raw.unitsPerEm(), 0.6, 0.001) << face.style;
    }
}

TEST(Font, ItalicFaces)
{
    EXPECT_TRUE(Font::hasItalicFace(QStringLiteral("Gelasio")));
    EXPECT_TRUE(Font::hasItalicFace(QStringLiteral("Inter")));
    EXPECT_FALSE(Font::hasItalicFace(QStringLiteral("Latin Modern Math")));
}

TEST(Font, SizesAreInPoints)
{
    const QFont font = *Font::named(QStringLiteral("Gelasio"), 18);
    EXPECT_NEAR(Font::pointSize(font), 18.0, 1e-9);
    EXPECT_NEAR(Font::pointSize(Font::sized(font, 11)), 11.0, 1e-9);
    // An em of 18 points: ascender and descender of a text face span roughly the em.
    EXPECT_GT(Font::ascender(font), 12.0);
    EXPECT_LT(Font::ascender(font), 24.0);
    EXPECT_LT(Font::descender(font), 0.0);
    EXPECT_GT(Font::xHeight(font), 0.0);
    EXPECT_GT(Font::capHeight(font), Font::xHeight(font));
    // The descender is negative, so subtracting it adds its depth. The sum is rounded up to a
    // whole number: 17.3 + 4.6 + 0 = 21.9 would give 22.
    EXPECT_EQ(Font::lineHeight(font), std::ceil(Font::ascender(font) - Font::descender(font) + Font::leading(font)));
}

TEST(Font, TraitsAndGlyphs)
{
    const QFont body = *Font::named(QStringLiteral("Gelasio"), 14);
    const QFont both = Font::withTraits(body, true, true);
    EXPECT_TRUE(Font::isBold(both));
    EXPECT_TRUE(Font::isItalic(both));
    EXPECT_FALSE(Font::isBold(body));
    EXPECT_TRUE(Font::isMonospaced(Font::monospacedSystem(12)));
    EXPECT_TRUE(Font::hasGlyph(body, U'a'));
    // The ticked box is missing from the text face and present in the signs font, so hasGlyph must
    // answer for the given font alone, without counting fallback fonts.
    EXPECT_FALSE(Font::hasGlyph(body, U'\u2611'));
    EXPECT_TRUE(Font::hasGlyph(Font::signs(14), U'\u2611'));
}
