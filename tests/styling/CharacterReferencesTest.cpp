/*
 * Checks that a complete character reference, named or numeric, is turned into its character, and
 * that an unknown or invalid one gives no value.
 */
#include "styling/CharacterReferences.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(CharacterReferences, NamesTheCharacterOfKnownReferences)
{
    // Names are matched with their case, but the hexadecimal marker may be x or X. Surrogates and
    // numbers above 0x10FFFF, such as 1114112, are refused. 4294967296 is 2 to the power of 32 and
    // would wrap to 0 in 32 bits, which is accepted here, so overflow must be noticed. A plus sign
    // is not a digit, even if a number parser would take it.
    const struct {
        const char16_t* reference;
        std::optional<QString> expected;
    } cases[] = {
        {u"&amp;", QStringLiteral("&")},
        {u"&copy;", QString(QChar(0x00A9))},
        {u"&#169;", QString(QChar(0x00A9))},
        {u"&#xA9;", QString(QChar(0x00A9))},
        {u"&#XA9;", QString(QChar(0x00A9))},
        {u"&#0;", QString(QChar(0))},
        {u"&emsp;", QString(QChar(0x2003))},
        {u"&#x1F600;", QString::fromUcs4(U"\U0001F600")},
        {u"&COPY;", std::nullopt},
        {u"&unknown;", std::nullopt},
        {u"&#xD800;", std::nullopt},
        {u"&#xDFFF;", std::nullopt},
        {u"&#x110000;", std::nullopt},
        {u"&#1114112;", std::nullopt},
        {u"&#4294967296;", std::nullopt},
        {u"&#;", std::nullopt},
        {u"&#x;", std::nullopt},
        {u"&#+12;", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacterReferences::character(QString::fromUtf16(c.reference)), c.expected)
            << QString::fromUtf16(c.reference).toStdString();
}

} // namespace
} // namespace bw
