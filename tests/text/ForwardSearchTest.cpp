#include "text/ForwardSearch.h"

#include <gtest/gtest.h>

using namespace bw;

TEST(ForwardSearch, AnswersEachPositionAsAFreshSearchWould)
{
    const QString text = QStringLiteral("%%%a%% b %%");
    const qsizetype end = text.size() - 1;
    ForwardSearch search(text, u"%%", end);
    for (qsizetype from = 0; from <= text.size() + 1; ++from) {
        const qsizetype fresh = QStringView(text).first(end).indexOf(u"%%", from);
        EXPECT_EQ(search.next(from), fresh) << from;
    }
}

TEST(ForwardSearch, OccurrenceInsideARange)
{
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

TEST(ForwardSearch, IndexInAnswersAsIndexOf)
{
    const QString text = QStringLiteral("{{=={==x==}\n\n\n{>");
    for (const QStringView needle : {u"{==", u"==}", u"\n\n", u"{>", u"{>>", u"{", u"", u"x==}\n\n\n{>>"}) {
        for (qsizetype from = 0; from <= text.size() + 1; ++from)
            EXPECT_EQ(ForwardSearch::indexIn(text, needle, from), QStringView(text).indexOf(needle, from))
                << needle.toString().toStdString() << " from " << from;
    }
}
