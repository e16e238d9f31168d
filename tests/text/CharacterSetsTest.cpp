/*
 * Checks which code points CharacterSets puts in each class and how its trimming functions use
 * such classes. A table pairs single characters with the answers expected from six predicates, so
 * a change to one class is also held against the other five. The trimming test then strips strings
 * at both ends, first with the built-in sets and then with a predicate passed in by the caller.
 */
#include "text/CharacterSets.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(CharacterSets, Classes)
{
    struct Case {
        char32_t c;
        bool whitespace, newline, whitespaceOrNewline, digit, punctuation, alphanumeric;
    };
    // Whitespace and newline never overlap here, and the third flag is their union. Near misses
    // matter as much as hits: U+00B2 is alphanumeric but no decimal digit, and U+200B, $ and +
    // belong to no class.
    const Case cases[] = {
        {U' ', true, false, true, false, false, false},
        {U'\t', true, false, true, false, false, false},
        {U'\u00A0', true, false, true, false, false, false},
        {U'\u3000', true, false, true, false, false, false},
        {U'\n', false, true, true, false, false, false},
        {U'\v', false, true, true, false, false, false},
        {U'\r', false, true, true, false, false, false},
        {U'\u0085', false, true, true, false, false, false},
        {U'\u2028', false, true, true, false, false, false},
        {U'\u2029', false, true, true, false, false, false},
        {U'\u200B', false, false, false, false, false, false},
        {U'7', false, false, false, true, false, true},
        {U'\u0663', false, false, false, true, false, true},
        {U'\U0001D7D8', false, false, false, true, false, true},
        {U'\u00B2', false, false, false, false, false, true},
        {U'\u00E9', false, false, false, false, false, true},
        {U'\u0301', false, false, false, false, false, true},
        {U'_', false, false, false, false, true, false},
        {U'\u00AB', false, false, false, false, true, false},
        {U'\u2014', false, false, false, false, true, false},
        {U'\U00010100', false, false, false, false, true, false},
        {U'$', false, false, false, false, false, false},
        {U'+', false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(unsigned(c.c)));
        EXPECT_EQ(CharacterSets::isWhitespace(c.c), c.whitespace);
        EXPECT_EQ(CharacterSets::isNewline(c.c), c.newline);
        EXPECT_EQ(CharacterSets::isWhitespaceOrNewline(c.c), c.whitespaceOrNewline);
        EXPECT_EQ(CharacterSets::isDecimalDigit(c.c), c.digit);
        EXPECT_EQ(CharacterSets::isPunctuation(c.c), c.punctuation);
        EXPECT_EQ(CharacterSets::isAlphanumeric(c.c), c.alphanumeric);
    }
}

TEST(CharacterSets, Trimming)
{
    const QString text = QString::fromUtf16(u" \t\u00A0a b\u00A0\n ");
    // Trimming stops at the first character outside the set. From the right only the last space
    // goes, because the newline blocks it, so the no-break space before the newline stays.
    EXPECT_EQ(CharacterSets::trimmedWhitespace(text), QString::fromUtf16(u"a b\u00A0\n"));
    EXPECT_EQ(CharacterSets::trimmedWhitespaceAndNewlines(text), QStringLiteral("a b"));
    EXPECT_EQ(CharacterSets::trimmedWhitespaceAndNewlines(QStringLiteral(" \r\n ")), QString());
    // Characters outside the BMP are tested whole, on both sides.
    const QString framed = QString::fromUtf16(u"\U00010100x\U00010100\U00010100");
    EXPECT_EQ(CharacterSets::trimmed(framed, CharacterSets::isPunctuation), QStringLiteral("x"));
    // The leading character is a digit outside the BMP, not punctuation, so both of its surrogates
    // must survive.
    EXPECT_EQ(CharacterSets::trimmed(QString::fromUtf16(u"\U0001D7D8x"), CharacterSets::isPunctuation),
        QString::fromUtf16(u"\U0001D7D8x"));
}
