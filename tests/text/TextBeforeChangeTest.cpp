/*
 * Applies one replacement to a text and checks that the old text can be read back from the new
 * text, the change and the removed characters alone. The plain QString each case starts from is
 * the reference.
 */
#include "text/TextBeforeChange.h"

#include <gtest/gtest.h>

using namespace bw;

// Every stretch of the old text, read through the new one, is what the old text held there.
TEST(TextBeforeChange, ReadsTheOldTextThroughTheNewOne)
{
    const struct {
        const char* name;
        QString before;
        qsizetype at;
        qsizetype removed;
        QString inserted;
    } cases[] = {
        {"insertion", QStringLiteral("abcdef"), 3, 0, QStringLiteral("XY")},
        {"deletion", QStringLiteral("abcdef"), 1, 3, QString()},
        {"replacement", QStringLiteral("abcdef"), 2, 2, QStringLiteral("WXYZ")},
        {"at the start", QStringLiteral("abcdef"), 0, 1, QStringLiteral("Q")},
        {"at the end", QStringLiteral("abcdef"), 6, 0, QStringLiteral("gh")},
        {"everything", QStringLiteral("abc"), 0, 3, QString()},
    };
    for (const auto& c : cases) {
        const QString after = QString(c.before).replace(c.at, c.removed, c.inserted);
        // The range counts in the new text, the length after it in the old. For the replacement
        // case these are {2, 4} and 2, so the old size is 8 - 4 + 2 = 6.
        const TextChange change{{c.at, c.inserted.size()}, c.removed, 0, true};
        const TextBeforeChange old(after, change, c.before.mid(c.at, c.removed));
        EXPECT_EQ(old.size(), c.before.size()) << c.name;
        EXPECT_EQ(old.whole(), c.before) << c.name;
        for (qsizetype from = 0; from <= c.before.size(); ++from)
            for (qsizetype to = from; to <= c.before.size(); ++to)
                EXPECT_EQ(old.mid({from, to - from}), c.before.mid(from, to - from)) << c.name << " " << from << "-" << to;
        // For the three-letter case even the start lies past the end, and the expected answer is
        // an empty string.
        EXPECT_EQ(old.mid({4, 100}), c.before.mid(4)) << c.name << ", past the end";
    }
}
