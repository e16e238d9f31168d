/*
 * Checks how type settings are read from the defaults, turned into fonts and migrated. stored()
 * takes a key set, screen or printing, and gives a complete TypeSettings in which absent keys have
 * that set's defaults and out-of-range values are clamped. bodyFont() and codeFont() then derive
 * fonts from such a value, the code font depending on the body font's x-height.
 * migrateRetiredFamilies() works on the store itself and is tested with its own settings file.
 */
#include "support/QtPrinting.h"
#include "support/ScopedDefaults.h"

#include "platform/Font.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace bw {
namespace {

// Compares field by field with non-fatal checks, so one run reports all the fields that differ.
// The floating-point fields allow for rounding in the last digits.
void expectSettings(const TypeSettings& actual, const TypeSettings& expected)
{
    EXPECT_EQ(actual.fontFamily, expected.fontFamily);
    EXPECT_DOUBLE_EQ(actual.baseSize, expected.baseSize);
    EXPECT_DOUBLE_EQ(actual.lineHeight, expected.lineHeight);
    EXPECT_DOUBLE_EQ(actual.paragraphSpacing, expected.paragraphSpacing);
    EXPECT_EQ(actual.measure, expected.measure);
    EXPECT_EQ(actual.bookFormatting, expected.bookFormatting);
}

TEST(TypeSettings, NothingStoredGivesTheDefaultsOfEachKeySet)
{
    test::ScopedDefaults defaults;
    // The braces list family, base size, line height, paragraph spacing, measure and book
    // formatting. The two key sets differ in base size, line height and measure.
    expectSettings(TypeSettings::stored(TypeKeys::screen()), {"Gelasio", 20, 1.15, 0, 65, false});
    expectSettings(TypeSettings::stored(TypeKeys::printing()), {"Gelasio", 12, 1.0, 0, 80, false});
}

TEST(TypeSettings, StoredValuesAreReadClampedAndConverted)
{
    using Field = std::function<double(const TypeSettings&)>;
    // Each accessor turns its field into a double, so that one table can hold expectations for
    // numbers and flags alike.
    const Field baseSize = [](const TypeSettings& s) { return s.baseSize; };
    const Field lineHeight = [](const TypeSettings& s) { return s.lineHeight; };
    const Field spacing = [](const TypeSettings& s) { return s.paragraphSpacing; };
    const Field measure = [](const TypeSettings& s) { return double(s.measure); };
    const Field book = [](const TypeSettings& s) { return s.bookFormatting ? 1.0 : 0.0; };
    // Holds the key set by reference, so the set must outlive the table.
    struct Case {
        const TypeKeys& keys;
        QString key;
        QVariant stored;
        Field field;
        double expected;
    };
    const TypeKeys& screen = TypeKeys::screen();
    const TypeKeys& print = TypeKeys::printing();
    // The limits are 8 to 32 for base size, 1.0 to 2.2 for line height, -1 to 1 for paragraph
    // spacing and 40 to 120 for measure. Text that isn't a number counts as present, so "abc" ends
    // at 8 like 0.0, not at the default 20. The measure 1 << 40 has 32 zero low bits: cut to 32
    // bits it would become 0 and clamp to 40, so it must be clamped before it is narrowed. 72.9
    // loses its fraction and is not rounded up.
    const Case cases[] = {
        {screen, "baseSize", 4.0, baseSize, 8},
        {screen, "baseSize", 40.0, baseSize, 32},
        {screen, "baseSize", 0.0, baseSize, 8}, // present, so not the default 20
        {screen, "baseSize", 17.5, baseSize, 17.5},
        {screen, "baseSize", qint64(14), baseSize, 14},
        {screen, "baseSize", "18.5", baseSize, 18.5},
        {screen, "baseSize", "abc", baseSize, 8},
        {screen, "lineHeight", 3.0, lineHeight, 2.2},
        {screen, "lineHeight", 0.5, lineHeight, 1.0},
        {screen, "paragraphSpacing", -2.0, spacing, -1},
        {screen, "paragraphSpacing", 1.5, spacing, 1},
        {screen, "measure", qint64(200), measure, 120},
        {screen, "measure", qint64(10), measure, 40},
        {screen, "measure", qint64(1) << 40, measure, 120},
        {screen, "measure", 72.9, measure, 72},
        {screen, "bookFormatting", true, book, 1},
        {screen, "bookFormatting", "YES", book, 1},
        {print, "printBaseSize", 4.0, baseSize, 8},
        {print, "printLineHeight", 1.4, lineHeight, 1.4},
        {print, "printParagraphSpacing", 0.25, spacing, 0.25},
        {print, "printMeasure", qint64(500), measure, 120},
        {print, "printBookFormatting", true, book, 1},
    };
    for (const Case& c : cases) {
        test::ScopedDefaults defaults;
        // A value the store refused would leave the default in place and make the next check
        // misleading, so the test stops here.
        ASSERT_TRUE(defaults.standard().setValue(c.stored, c.key));
        EXPECT_DOUBLE_EQ(c.field(TypeSettings::stored(c.keys)), c.expected)
            << c.key.toStdString() << " = " << c.stored.toString().toStdString();
    }
}

TEST(TypeSettings, PrintAndScreenSetsAreReadIndependently)
{
    test::ScopedDefaults defaults;
    // Only print keys are written, so the screen settings must still be the defaults.
    defaults.standard().setString(QStringLiteral("Inter"), QStringLiteral("printFontFamily"));
    defaults.standard().setDouble(14, QStringLiteral("printBaseSize"));
    expectSettings(TypeSettings::stored(TypeKeys::printing()), {"Inter", 14, 1.0, 0, 80, false});
    expectSettings(TypeSettings::stored(TypeKeys::screen()), {"Gelasio", 20, 1.15, 0, 65, false});
}

TEST(TypeSettings, BodyFontIsTheFamilyOrElseTheSystemFont)
{
    struct Case {
        QString family;
        QString expectedFamily;
    };
    const Case cases[] = {
        {"Gelasio", "Gelasio"},
        {"IBM Plex Mono", "IBM Plex Mono"},
        {"", Font::systemFamily()},
        {"No Such Family Anywhere", Font::systemFamily()},
    };
    for (const Case& c : cases) {
        TypeSettings settings;
        settings.fontFamily = c.family;
        settings.baseSize = 17;
        const QFont body = settings.bodyFont();
        EXPECT_EQ(body.family(), c.expectedFamily) << c.family.toStdString();
        EXPECT_DOUBLE_EQ(Font::pointSize(body), 17) << c.family.toStdString();
    }
    // font() gives nothing when there is no such family. The fall back to the system font happens
    // in bodyFont(), which also keeps the requested size.
    EXPECT_FALSE(TypeSettings::font(QString(), 12));
    EXPECT_FALSE(TypeSettings::font(QStringLiteral("No Such Family Anywhere"), 12));
}

TEST(TypeSettings, CodeFontMatchesTheBodyXHeightWithinBounds)
{
    for (const QString& family :
        {QStringLiteral("Gelasio"), QStringLiteral("Inter"), QStringLiteral("Latin Modern Math")}) {
        // The sizes are both ends of the allowed range and the screen default.
        for (qreal size : {8.0, 20.0, 32.0}) {
            TypeSettings settings;
            settings.fontFamily = family;
            settings.baseSize = size;
            const QFont code = settings.codeFont();
            const qreal points = Font::pointSize(code);
            const std::string label = family.toStdString() + " " + std::to_string(size);
            EXPECT_EQ(code.family(), QStringLiteral("IBM Plex Mono")) << label;
            EXPECT_EQ(points, std::round(points)) << label;
            // The bounds are rounded because the code size is a whole number. A body of 20 allows
            // 17 to 21, and a body of 8 gives 6.8 to 8.4, so 7 or 8.
            EXPECT_GE(points, std::round(size * 0.85)) << label;
            EXPECT_LE(points, std::round(size * 1.05)) << label;
            // Any other whole size would bring the x-heights further apart.
            const qreal bodyX = Font::xHeight(settings.bodyFont());
            const qreal gap = std::abs(Font::xHeight(code) - bodyX);
            // Checking the two neighbours is enough, since the x-height grows with the size and
            // the gap widens further out. The limits are not rounded here: with a body of 8 and
            // code at 7, the neighbour 6 is below 6.8 and is skipped. The 0.01 absorbs small
            // measuring differences.
            for (qreal other : {points - 1, points + 1}) {
                if (other >= size * 0.85 && other <= size * 1.05) {
                    EXPECT_LE(gap, std::abs(Font::xHeight(Font::sized(code, other)) - bodyX) + 0.01) << label;
                }
            }
        }
    }
}

TEST(TypeSettings, MigrationRewritesRetiredFamiliesInBothKeys)
{
    struct Case {
        std::optional<QString> screen;
        std::optional<QString> print;
        std::optional<QString> expectedScreen;
        std::optional<QString> expectedPrint;
    };
    // Lora becomes Gelasio, while Inconsolata and Courier Prime become IBM Plex Mono. An unknown
    // family such as Comic Neue becomes Gelasio, and so does "inter", because names are matched
    // with their case. An absent key must stay absent, so that it keeps following the default.
    const Case cases[] = {
        {"Lora", "Inter", "Gelasio", "Inter"},
        {"Inter", "Lora", "Inter", "Gelasio"},
        {"Inconsolata", "Courier Prime", "IBM Plex Mono", "IBM Plex Mono"},
        {"Comic Neue", "inter", "Gelasio", "Gelasio"},
        {"", "IBM Plex Mono", "Gelasio", "IBM Plex Mono"},
        {std::nullopt, "Lora", std::nullopt, "Gelasio"},
        {"Gelasio", std::nullopt, "Gelasio", std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The migration takes the store as an argument, so a plain one on a temporary file will
        // do.
        UserDefaults defaults(dir.filePath(QStringLiteral("settings.json")));
        if (c.screen)
            defaults.setString(*c.screen, QStringLiteral("fontFamily"));
        if (c.print)
            defaults.setString(*c.print, QStringLiteral("printFontFamily"));
        TypeSettings::migrateRetiredFamilies(defaults);
        const std::string label
            = c.screen.value_or("(none)").toStdString() + " / " + c.print.value_or("(none)").toStdString();
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("fontFamily")), c.expectedScreen) << label;
        EXPECT_EQ(defaults.stringForKey(QStringLiteral("printFontFamily")), c.expectedPrint) << label;
    }
}

} // namespace
} // namespace bw
