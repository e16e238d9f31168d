/*
 * Holds ForwardSearch to the answers of a plain indexOf over the text cut at the search's end. One
 * object is asked many times with positions that never go back, through next for a position and
 * occursIn for a range, so whatever it keeps from one question must not spoil the next. The static
 * indexIn is compared separately, without such an object.
 */
#include "text/ForwardSearch.h"

#include <gtest/gtest.h>

#include <random>

using namespace bw;

TEST(ForwardSearch, AnswersEachPositionAsAFreshSearchWould)
{
    const QString text = QStringLiteral("%%%a%% b %%");
    // Leaving out the last unit cuts the final pair in half: it would start at 9 and need unit 10,
    // so no position after 4 has an answer.
    const qsizetype end = text.size() - 1;
    ForwardSearch search(text, u"%%", end);
    for (qsizetype from = 0; from <= text.size() + 1; ++from) {
        const qsizetype fresh = QStringView(text).first(end).indexOf(u"%%", from);
        EXPECT_EQ(search.next(from), fresh) << from;
    }
}

TEST(ForwardSearch, OccurrenceInsideARange)
{
    // The pairs sit at 1 and 4. A range must hold both units: {0, 2} ends after the first newline,
    // while {0, 3} takes in the whole pair.
    const QString text = QStringLiteral("a\n\nb\n\nc");
    ForwardSearch blankLines(text, u"\n\n", text.size());
    EXPECT_FALSE(blankLines.occursIn({0, 2}));
    EXPECT_TRUE(blankLines.occursIn({0, 3}));
    EXPECT_TRUE(blankLines.occursIn({1, 5}));
    EXPECT_FALSE(blankLines.occursIn({2, 3}));
    EXPECT_TRUE(blankLines.occursIn({3, 4}));
    EXPECT_FALSE(blankLines.occursIn({6, 1}));
    // Nothing past the end counts.
    ForwardSearch shortened(text, u"\n\n", 5);
    EXPECT_FALSE(shortened.occursIn({3, 4}));
}

// Ranges and positions asked for in order, as a scan asks, some reaching past where an earlier
// range stopped searching and an occurrence straddling that point.
TEST(ForwardSearch, RangesAndPositionsInOrderAnswerAsFreshSearches)
{
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += QChar(u"ab\n\n\r"[random() % 5]);
        const qsizetype end = qsizetype(random() % (text.size() + 1));
        const QStringView within = QStringView(text).first(end);
        for (const QStringView needle : {QStringView(u"\n\n"), QStringView(u"\n\r\n"), QStringView(u"a")}) {
            ForwardSearch search(text, needle, end);
            qsizetype at = 0;
            // The position grows by 0 to 3 per question, so it can repeat or pass the end but
            // never moves back.
            for (int ask = 0; ask < 12 && at <= text.size(); ++ask) {
                if (random() % 3 == 0) {
                    EXPECT_EQ(search.next(at), within.indexOf(needle, at)) << text.toStdString() << " at " << at;
                } else {
                    const TextRange range{at, qsizetype(random() % 12)};
                    const qsizetype found = within.indexOf(needle, at);
                    // Looking at the first occurrence is enough, since a later one of the same
                    // length ends later still.
                    EXPECT_EQ(search.occursIn(range), found >= 0 && found + needle.size() <= range.max())
                        << text.toStdString() << " in " << range.location << "+" << range.length;
                }
                at += qsizetype(random() % 4);
            }
        }
    }
}

TEST(ForwardSearch, IndexInAnswersAsIndexOf)
{
    // Includes false starts and needles that outrun the text: {== fails at 0 before matching at 1,
    // and {>> agrees for two units at 14 before the text ends.
    const QString text = QStringLiteral("{{=={==x==}\n\n\n{>");
    for (const QStringView needle : {u"{==", u"==}", u"\n\n", u"{>", u"{>>", u"{", u"", u"x==}\n\n\n{>>"}) {
        for (qsizetype from = 0; from <= text.size() + 1; ++from)
            EXPECT_EQ(ForwardSearch::indexIn(text, needle, from), QStringView(text).indexOf(needle, from))
                << needle.toString().toStdString() << " from " << from;
    }
}
