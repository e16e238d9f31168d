/*
 * Checks the scan that decides whether a region of text holds something that reads as a reference
 * definition. A table of short texts fixes the expected answers, a regular expression gives a
 * second answer for the oracle to compare, and long lines of repeated openers go through
 * MarkdownDocument.
 */
#include "document/markdown/ReferenceDefinition.h"

#include "PatternOracle.h"
#include "document/markdown/MarkdownDocument.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(ReferenceDefinition, FindsLabelsAndFootnotesThatLookLikeDefinitions)
{
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"[a]: http://x", true},
        {"text [label]: anywhere in a line", true},
        {"[a]", false},
        {"[]: x", false},
        {"[a\n]: x", false},
        {"[x[^y]: words here", true},
        {"[^1]: A footnote in words.", false},
        {"[^1]:", true},
        {"[^1]:   ", true},
        {"[^1]: <x>", true},
        {"[^1]: http://x", true},
        {"[^1]: http://x  \r\nnext", true},
        {"[^1]: http://x \"title\"", true},
        {"[^1]: http://x (title)", true},
        {"[^1]: http://x\u00a0'title'", false},
        {"[^1]:\u00a0x", false},
        {"[^]: x", false},
        {"[^1] : x", false},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ReferenceDefinition::occursIn(text, {0, text.size()}), c.found) << c.text;
    }
    // A region is read alone.
    const QString text = QStringLiteral("x[a]: y");
    // In "x[a]: y", {2, 5} is "a]: y" without the opening bracket, {1, 3} is "[a]" without the
    // colon, and {1, 4} is exactly "[a]:".
    EXPECT_FALSE(ReferenceDefinition::occursIn(text, {2, 5}));
    EXPECT_FALSE(ReferenceDefinition::occursIn(text, {1, 3}));
    EXPECT_TRUE(ReferenceDefinition::occursIn(text, {1, 4}));
}

TEST(ReferenceDefinition, FindsWhatThePatternFinds)
{
    // A plain label needs only "]:" after it. A footnote label also needs the line end, "<", a
    // single word up to the line end, or a word followed by blanks and a quote or parenthesis, so
    // "[^1]: A footnote" fails at the "f".
    const Regex pattern(
        QStringLiteral(R"((?m)\[(?!\^)[^\]\n]+\]:|\[\^[^\]\n]+\]:[ \t]*(?:$|<|\S+[ \t]*$|\S+[ \t]+["'(]))"));
    test::PatternOracle(QStringLiteral("[[[]]^^:: \t\u00a0a<\"'(\n\r\u2028\v"))
        .expectAgreement(ReferenceDefinition::occursIn,
            [&](const QString& text, TextRange region) { return pattern.hasMatch(text, region); });
}

TEST(ReferenceDefinition, ReadsLongLinesOfOpeners)
{
    // With no blanks, everything after the first label is one word of about 120000 units, and only
    // the tail decides the answer. Reading to the end anew from each of the 20000 openers would
    // take quadratic time.
    const QString words = QStringLiteral("[^a]:b").repeated(20000);
    const struct {
        QString text;
        bool found;
    } cases[] = {
        {QStringLiteral("[").repeated(20000), false},
        {QStringLiteral("[^").repeated(20000), false},
        {words + QStringLiteral(" z"), false},
        {words + QStringLiteral(" (z"), true},
        {words, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkdownDocument(c.text).hasReferenceDefinitions(), c.found) << test::printable(c.text.left(12));
}
