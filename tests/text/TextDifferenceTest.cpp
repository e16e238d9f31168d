/*
 * Checks a running difference between a first text and its edited form, which must be empty once
 * the edits cancel out and must not be while the texts differ. The make helper performs each edit
 * on a QString and then notes it, handing over the old text only as a TextBeforeChange. Fixed edit
 * sequences and seeded random ones go through it, and the comparisons of two whole texts are
 * tested directly.
 */
#include "text/TextDifference.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace bw;

namespace {

struct Edit {
    // Counts in the text as the edits before it left it, not in the first text.
    TextRange range;
    const char* replacement;
};

// Makes the edit on the text and notes it.
void make(TextDifference& difference, QString& text, TextRange range, const QString& replacement)
{
    // Has to be read before the replacement overwrites these characters; the change below is given
    // only their count.
    const QString replaced = text.mid(range.location, range.length);
    text.replace(range.location, range.length, replacement);
    const TextChange change{{range.location, replacement.size()}, range.length, 0, true};
    difference.note(TextBeforeChange(text, change, replaced), change, text);
}

} // namespace

TEST(TextDifference, ChangeBetweenIsTheDifferingMiddle)
{
    const QString longText(10000, QLatin1Char('a'));
    QString longEdited = longText;
    longEdited[5000] = QLatin1Char('b');
    // From "aaa" to "aa" the common prefix uses up the whole new text, so no suffix is left to
    // match and old 2–3 stands against an empty new 2–2. Equal texts give an empty change at their
    // end.
    const struct {
        QString oldText;
        QString newText;
        // Where the change starts, and where it ends in the old and the new text.
        std::array<qsizetype, 3> expected;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abXc"), {2, 2, 3}},
        {QStringLiteral("abc"), QStringLiteral("abc"), {3, 3, 3}},
        {QString(), QStringLiteral("x"), {0, 0, 1}},
        {QStringLiteral("x"), QString(), {0, 1, 0}},
        // Prefix and suffix never overlap.
        {QStringLiteral("aaa"), QStringLiteral("aa"), {2, 3, 2}},
        {QStringLiteral("abab"), QStringLiteral("ab"), {2, 4, 2}},
        {QStringLiteral("xyz"), QStringLiteral("xz"), {1, 2, 1}},
        // Across chunk boundaries.
        {longText, longEdited, {5000, 5001, 5001}},
        {longText + QStringLiteral("x"), longText, {10000, 10001, 10000}},
    };
    for (const auto& c : cases) {
        const TextChange change = TextDifference::changeBetween(c.oldText, c.newText);
        EXPECT_EQ((std::array{change.range.location, change.oldEnd(), change.range.max()}), c.expected)
            << c.oldText.left(20).toStdString() << " → " << c.newText.left(20).toStdString();
    }
}

TEST(TextDifference, EditsThatBringBackTheFirstTextLeaveNoDifference)
{
    const QString base = QStringLiteral("The quick fox.\nA lazy dog.");
    // Replacing "The" with "A" shortens the text by two, so "lazy", at 17 in the base, is edited
    // at 15; once "The" is back, the same word is edited at 17 again.
    const struct {
        const char* name;
        std::vector<Edit> edits;
        bool differs;
    } cases[] = {
        {"nothing", {}, false},
        {"typed", {{{3, 0}, "x"}}, true},
        {"typed, then deleted key by key", {{{3, 0}, "ab"}, {{4, 1}, ""}, {{3, 1}, ""}}, false},
        {"typed, then undone as one change", {{{3, 0}, "a"}, {{4, 0}, "b"}, {{3, 2}, ""}}, false},
        {"deleted, then the same typed back", {{{4, 5}, ""}, {{4, 0}, "q"}, {{5, 0}, "uick"}}, false},
        {"deleted, then something else typed", {{{4, 5}, ""}, {{4, 0}, "slow"}}, true},
        {"a word replaced by the same word", {{{4, 5}, "quick"}}, false},
        {"two places, one restored", {{{0, 3}, "A"}, {{15, 4}, "busy"}, {{0, 1}, "The"}}, true},
        {"two places, both restored", {{{0, 3}, "A"}, {{15, 4}, "busy"}, {{0, 1}, "The"}, {{17, 4}, "lazy"}}, false},
        // One change over both places and the text between them.
        {"two places, restored at once", {{{0, 3}, "A"}, {{15, 4}, "busy"}, {{0, 19}, "The quick fox.\nA lazy"}},
            false},
        {"everything replaced, then put back", {{{0, 26}, "x"}, {{0, 1}, "The quick fox.\nA lazy dog."}}, false},
        {"a line moved down and back",
            {{{0, 15}, ""}, {{11, 0}, "\nThe quick fox."}, {{11, 15}, ""}, {{0, 0}, "The quick fox.\n"}}, false},
    };
    for (const auto& c : cases) {
        QString text = base;
        TextDifference difference;
        for (const Edit& edit : c.edits)
            make(difference, text, edit.range, QString::fromUtf8(edit.replacement));
        // Checks the table first, since a mistyped range would otherwise look like a failure of
        // the difference. Being fatal, it ends the whole test and not just this case.
        ASSERT_EQ(text == base, !c.differs) << c.name << ": the case itself is wrong";
        EXPECT_EQ(difference.isEmpty(), !c.differs) << c.name;
    }
}

// Random edits over a small alphabet, now and then undone in reverse down to some earlier text:
// there is no difference exactly when everything was undone, and never while the texts differ.
TEST(TextDifference, FollowsRandomEditsAndTheirUndo)
{
    // The fixed seed makes a failing round and step come up again on the next run.
    QRandomGenerator random(6767);
    const QString base = QStringLiteral("ab\nba\nab");
    const QString letters = QStringLiteral("ab\n");
    for (int round = 0; round < 50 && !testing::Test::HasFailure(); ++round) {
        QString text = base;
        TextDifference difference;
        // Each edit made as its undo: the range it filled and what it replaced.
        std::vector<std::pair<TextRange, QString>> undo;
        for (int step = 0; step < 80 && !testing::Test::HasFailure(); ++step) {
            if (!undo.empty() && random.bounded(8) == 0) {
                // The number to keep is drawn once, from 0 to one less than the size, so at least
                // one edit is undone and 0 undoes them all. Going backwards matters: each stored
                // range fits only the text right after its own edit.
                for (size_t keep = random.bounded(int(undo.size())); undo.size() > keep; undo.pop_back())
                    make(difference, text, undo.back().first, undo.back().second);
            } else {
                // The bound is exclusive, so the extra one allows an edit at the very end and
                // keeps the bound above zero when the text is empty.
                const qsizetype at = random.bounded(int(text.size()) + 1);
                const qsizetype length = std::min<qsizetype>(random.bounded(3), text.size() - at);
                QString replacement;
                for (int i = random.bounded(3); i > 0; --i)
                    replacement += letters[random.bounded(int(letters.size()))];
                // Recorded before the edit, while the text still holds what is about to be
                // removed.
                undo.push_back({{at, replacement.size()}, text.mid(at, length)});
                make(difference, text, {at, length}, replacement);
            }
            const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
            if (undo.empty()) {
                ASSERT_TRUE(difference.isEmpty()) << where;
            }
            // An edit can put back the very letters it removes, so the text may equal the base
            // while undo still has entries; neither check applies then.
            if (text != base) {
                ASSERT_FALSE(difference.isEmpty()) << where;
            }
        }
    }
}

TEST(TextDifference, BetweenTwoTextsDiffersExactlyWhenTheyDo)
{
    EXPECT_TRUE(TextDifference::between(QStringLiteral("same"), QStringLiteral("same")).isEmpty());
    EXPECT_TRUE(TextDifference::between(QString(), QString()).isEmpty());
    EXPECT_FALSE(TextDifference::between(QString(), QStringLiteral("x")).isEmpty());

    // It goes on from there as if the edits had been followed all along.
    QString text = QStringLiteral("a draft");
    // Deleting the "d" at 2 leads back to the first text, "a raft".
    TextDifference difference = TextDifference::between(QStringLiteral("a raft"), text);
    make(difference, text, {2, 1}, QString());
    EXPECT_TRUE(difference.isEmpty());
}
