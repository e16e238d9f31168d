#include "text/ComposedCharacters.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

using namespace bw;

namespace {

QString textOf(const char16_t* units)
{
    return QString::fromUtf16(units);
}

const char16_t* const flags = u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA\U0001F1EE\U0001F1F9"; // FR DE IT
const char16_t* const family = u"\U0001F469\u200D\U0001F469\u200D\U0001F467";

} // namespace

TEST(ComposedCharacters, RangeAt)
{
    struct Case {
        const char16_t* text;
        qsizetype index;
        TextRange range;
    };
    const Case cases[] = {
        {u"\U0001F1EB\U0001F1F7", 0, {0, 4}},
        {u"\U0001F1EB\U0001F1F7", 3, {0, 4}},
        // Regional indicators pair from the start of their run.
        {flags, 4, {4, 4}},
        {flags, 9, {8, 4}},
        {u"x\n\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 7, {6, 4}},
        {family, 5, {0, 8}},
        {u"e\u0301x", 1, {0, 2}},
        {u"e\u0301x", 2, {2, 1}},
        {u"a\r\nb", 2, {1, 2}},
        {u"a\r\nb", 1, {1, 2}},
        {u"a\U0001F600", 2, {1, 2}},
        // A mark after a control character stands alone.
        {u"\t\u0301", 1, {1, 1}},
        {u"ab", 2, {2, 0}},
        {u"", 0, {0, 0}},
    };
    for (const Case& c : cases) {
        const QString text = textOf(c.text);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(text.toStdU16String()) << " at " << c.index);
        EXPECT_EQ(ComposedCharacters::rangeAt(text, c.index), c.range);
    }
}

TEST(ComposedCharacters, RangeCovering)
{
    struct Case {
        const char16_t* text;
        TextRange range;
        TextRange covering;
    };
    const Case cases[] = {
        // Half of a surrogate pair widens to the pair.
        {u"a\U0001F600b", {2, 1}, {1, 2}},
        {u"a\U0001F600b", {1, 1}, {1, 2}},
        {u"a\U0001F600b", {0, 2}, {0, 3}},
        {u"a\U0001F600", {2, 1}, {1, 2}},
        // An empty range inside a sequence takes the sequence; at the end it stays empty.
        {u"a\U0001F600b", {2, 0}, {1, 2}},
        {u"e\u0301", {1, 0}, {0, 2}},
        {u"ab", {2, 0}, {2, 0}},
        {u"ab", {0, 0}, {0, 1}},
        {u"e\u0301e\u0301", {1, 2}, {0, 4}},
    };
    for (const Case& c : cases) {
        const QString text = textOf(c.text);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(text.toStdU16String()) << " "
                                        << testing::PrintToString(c.range));
        EXPECT_EQ(ComposedCharacters::rangeCovering(text, c.range), c.covering);
    }
}

TEST(ComposedCharacters, Count)
{
    EXPECT_EQ(ComposedCharacters::count(textOf(u"\U0001F1EB\U0001F1F7")), 1);
    EXPECT_EQ(ComposedCharacters::count(textOf(flags)), 3);
    EXPECT_EQ(ComposedCharacters::count(textOf(u"e\u0301")), 1);
    EXPECT_EQ(ComposedCharacters::count(textOf(family)), 1);
    EXPECT_EQ(ComposedCharacters::count(textOf(u"a\r\n")), 2);
    EXPECT_EQ(ComposedCharacters::count(QString()), 0);
}

// The count reads ASCII unit by unit and hands only the rest to the finder: it must agree with the
// finder over the whole text wherever ASCII meets marks, joiners, prepended signs, flags, Hangul
// syllables, Devanagari (whose clusters the finder decides by script runs), line breaks and lone
// surrogates.
TEST(ComposedCharacters, CountAgreesWithTheFinderOverMixedText)
{
    const char16_t* const pieces[] = {u"a", u"b", u"Z", u"#", u"1", u"\u0915", u"\u094D", u" ", u"\t", u"\r", u"\n",
        u"\r\n", u"\u0301", u"\u200D", u"\uFE0F", u"\u20E3", u"\u0600", u"\u0903", u"\u00E9", u"\u1100", u"\u1161",
        u"\uAC00", u"\u2028", u"\U0001F1EB", u"\U0001F469", u"\U0001F3FB", u"\xD800"};
    QRandomGenerator random(2718);
    for (int round = 0; round < 10000; ++round) {
        QString text;
        for (int piece = int(random.bounded(24)); piece > 0; --piece)
            text += QString::fromUtf16(pieces[random.bounded(int(std::size(pieces)))]);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype expected = 0;
        while (finder.toNextBoundary() != -1)
            ++expected;
        ASSERT_EQ(ComposedCharacters::count(text), expected) << text.toStdString();
    }
}

TEST(ComposedCharacters, Boundaries)
{
    const QString text = textOf(u"a\U0001F600e\u0301");
    const qsizetype next[] = {1, 3, 3, 5, 5, 5};
    const qsizetype previous[] = {0, 0, 1, 1, 3, 3};
    for (qsizetype i = 0; i <= text.size(); ++i) {
        EXPECT_EQ(ComposedCharacters::nextBoundary(text, i), next[i]) << i;
        EXPECT_EQ(ComposedCharacters::previousBoundary(text, i), previous[i]) << i;
    }
}
