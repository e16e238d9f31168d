/*
 * Checks that a content type conforms to the more general types above it, and that extensions and
 * identifiers lead to the right type, with extension lookups limited to types conforming to the
 * second argument.
 */
#include "platform/ContentType.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(ContentType, ConformanceFollowsTheTypeTree)
{
    EXPECT_TRUE(ContentType::markdown.conforms(ContentType::plainText));
    EXPECT_TRUE(ContentType::fountain.conforms(ContentType::text));
    EXPECT_TRUE(ContentType::textBundle.conforms(ContentType::package));
    EXPECT_TRUE(ContentType::textBundle.conforms(ContentType::data));
    EXPECT_FALSE(ContentType::textBundle.conforms(ContentType::text));
    // Conformance goes from the special type to the general one, not back.
    EXPECT_FALSE(ContentType::plainText.conforms(ContentType::fountain));
}

TEST(ContentType, ExtensionsAnyLetterCase)
{
    EXPECT_EQ(ContentType::forExtension(QStringLiteral("MD"), ContentType::data), ContentType::markdown);
    EXPECT_EQ(ContentType::forExtension(QStringLiteral("markdown"), ContentType::data), ContentType::markdown);
    EXPECT_EQ(ContentType::forExtension(QStringLiteral("Fountain"), ContentType::text), ContentType::fountain);
    EXPECT_EQ(ContentType::forExtension(QStringLiteral("textbundle"), ContentType::package), ContentType::textBundle);
    // The same extension was found under package above; a text bundle is no kind of text, so this
    // limit leaves nothing.
    EXPECT_FALSE(ContentType::forExtension(QStringLiteral("textbundle"), ContentType::text).has_value());
    EXPECT_FALSE(ContentType::forExtension(QStringLiteral("docx"), ContentType::data).has_value());
    EXPECT_EQ(ContentType::withIdentifier(QStringLiteral("io.fountain")), ContentType::fountain);
}
