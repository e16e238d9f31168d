/*
 * Checks that counts kept up to date edit by edit equal a fresh count of the whole text. A test
 * changes its own QString first and then tells RunningStatistics which range of the new text
 * replaced how much of the old. Two results are compared: the count of everything, and the count
 * from the line after the front matter. The edits come from a table of named cases, from a random
 * generator and from a long text edited in distant places.
 */
#include "document/RunningStatistics.h"

#include "document/markdown/FrontMatter.h"
#include "text/LineRule.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace bw {
namespace {

// The counts as the whole text gives them: from the line after the front matter's closing line.
DocumentStatistics countedAfresh(const QString& text)
{
    qsizetype start = 0;
    // The range may stop before the closing line's end, so the count starts where that line ends,
    // past its line break. Without front matter the start stays at zero and the whole text counts.
    if (const auto frontMatter = FrontMatter::range(text))
        start = LineRule::lineBounds(text, {frontMatter->max(), 0}).end;
    return DocumentStatistics(text.mid(start));
}

// Positions and lengths are UTF-16 units in the text as the earlier edits of the same case left
// it, so an emoji such as 👩 takes two.
struct Edit {
    qsizetype location;
    qsizetype length;
    const char16_t* replacement;
};

// Makes the edit on the text and the counts, as the window gets it: the change in the new text.
void make(QString& text, RunningStatistics& statistics, const Edit& edit)
{
    const QString replacement = QString::fromUtf16(edit.replacement);
    text.replace(edit.location, edit.length, replacement);
    // The text must already hold the replacement: the range passed is the new one, while the
    // length beside it is what was removed from the old text.
    statistics.update(text, {{edit.location, replacement.size()}, edit.length, 0, true});
}

TEST(RunningStatistics, EveryEditLeavesTheCountsOfTheWholeText)
{
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<Edit> edits;
    };
    const QString body = QStringLiteral("First para\u0301graph here.\n\nSecond one 👩‍👩‍👧 with a family.\n"
                                        "第三段落は日本語です\n- item **bold**\n");
    // The cases keep bare pointers into this string, so it has to outlive them.
    const std::u16string start = body.toStdU16String();
    const Case cases[] = {
        {"typing a word mid-paragraph", start.c_str(), {{5, 0, u" n"}, {7, 0, u"e"}, {8, 0, u"w"}}},
        {"typing a space splits a word, deleting it joins them", start.c_str(), {{3, 0, u" "}, {3, 1, u""}}},
        {"Return splits a paragraph, Backspace joins them", start.c_str(), {{11, 0, u"\n"}, {11, 1, u""}}},
        {"deleting across paragraphs", start.c_str(), {{6, 30, u""}}},
        {"pasting paragraphs", start.c_str(), {{12, 0, u"Pasted\n\nlines 🇫🇷🇩🇪\r\nand more\u2028x"}}},
        {"pasting then undoing it", start.c_str(), {{12, 0, u"one\ntwo three\n"}, {12, 14, u""}}},
        {"replacing everything from outside", start.c_str(), {{0, qsizetype(body.size()), u"New text\nwhole."}}},
        {"a combining mark after a letter joins its cluster", u"cafe\nau lait", {{4, 0, u"\u0301"}, {4, 1, u""}}},
        {"a joiner typed between two emoji makes one", u"👩👧\nx", {{2, 0, u"\u200d"}, {2, 1, u""}}},
        {"a flag typed in halves", u"a \nb", {{2, 0, u"🇫"}, {4, 0, u"🇷"}}},
        {"a line feed typed after a carriage return", u"one\rtwo\nthree", {{4, 0, u"\n"}, {4, 1, u""}}},
        {"a character deleted between CR and LF", u"one\rX\ntwo", {{4, 1, u""}, {4, 0, u"Y"}}},
        {"typing at the end of a text that ends with a line break", u"one\n", {{4, 0, u"t"}, {5, 0, u"\n"}}},
        {"an empty text", u"", {{0, 0, u"a b"}, {0, 3, u""}}},
        {"separators and NEL end lines", u"a\u2029b\u0085c\u2028d", {{1, 1, u""}, {2, 0, u"\u2029e"}}},
        {"typing the front matter's closing line", u"---\ntitle: A\nBody words", {{13, 0, u"--"}, {15, 0, u"-\n"}}},
        {"breaking the opening line", u"---\nx: y\n---\nBody", {{1, 1, u""}, {1, 0, u"-"}}},
        {"a later fence does not close it early", u"---\na: b\n...\n---\nBody", {{9, 3, u""}, {9, 0, u"..."}}},
        {"front matter without its closing line", u"---\ntitle: A\nBody", {{13, 4, u"More"}}},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf16(c.text);
        // One object goes through all edits of a case and is not rebuilt, so an error left by one
        // edit shows up in the checks after it.
        RunningStatistics statistics(text);
        EXPECT_EQ(statistics.afterFrontMatter(), countedAfresh(text)) << c.name << " before editing";
        for (size_t i = 0; i < c.edits.size(); ++i) {
            make(text, statistics, c.edits[i]);
            // The two counts can move in opposite directions. In the case that types the closing
            // line, the first edit gives 25 characters for both, as there is no front matter yet.
            // The second completes "---", so this count falls to the 10 characters of "Body words"
            // while the whole rises to 27.
            EXPECT_EQ(statistics.afterFrontMatter(), countedAfresh(text)) << c.name << ", edit " << i;
            EXPECT_EQ(statistics.whole(), DocumentStatistics(text)) << c.name << ", edit " << i;
        }
    }
}

TEST(RunningStatistics, CountsFromTheLineAfterTheFrontMatter)
{
    struct Case {
        const char* text;
        // The part of the text that should be counted, given as text so that the expected numbers
        // come from DocumentStatistics itself. Three dots may close front matter, with spaces
        // after them, but may not open it, and the opening line must be the first.
        const char* counted;
    };
    const Case cases[] = {
        {"Two words", "Two words"},
        {"---\ntitle: Notes\n---\nBody text here", "Body text here"},
        {"---\ntitle: Notes\n...  \r\nBody", "Body"},
        {"---\ntitle: Notes\n---", ""},
        // No closing line: no front matter.
        {"---\ntitle: Notes\nBody", "---\ntitle: Notes\nBody"},
        {"Intro\n---\nx: y\n---\nBody", "Intro\n---\nx: y\n---\nBody"},
        {"... \nx\n---\nBody", "... \nx\n---\nBody"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunningStatistics(QString::fromUtf8(c.text)).afterFrontMatter(),
            DocumentStatistics(QString::fromUtf8(c.counted)))
            << c.text;
    }
}

// Random edits of random lengths over pieces that join and split clusters, words and lines
// (CR, LF, separators, combining marks, joiners, regional indicators, fences): after each the
// counts equal a fresh count. A fixed seed makes every run the same.
TEST(RunningStatistics, RandomEditsOfTrickyPiecesKeepTheCountsOfTheWholeText)
{
    const QStringList pieces = {QStringLiteral("a"), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("\r"),
        QStringLiteral("\r\n"), QStringLiteral("\u2028"), QStringLiteral("\u2029"), QStringLiteral("\u0085"),
        QStringLiteral("\u0301"), QStringLiteral("\u200d"), QStringLiteral("👩"), QStringLiteral("🇫"),
        QStringLiteral("字"), QStringLiteral("---"), QStringLiteral("..."), QStringLiteral("\t")};
    std::mt19937 random(68);
    // Gives 0 up to below - 1, so below must not be zero.
    const auto pick = [&](qsizetype below) { return qsizetype(random() % quint32(below)); };
    QString text = QStringLiteral("---\nx: y\n---\nBody\r\nmore");
    RunningStatistics statistics(text);
    for (int i = 0; i < 3000; ++i) {
        // The extra one makes the end of the text a possible place, so edits can append.
        const qsizetype location = pick(text.size() + 1);
        // Removes up to five units, clipped to what is left. The place and length ignore character
        // borders, so an edit may cut a surrogate pair or a CR LF in two.
        const qsizetype length = std::min(pick(6), text.size() - location);
        QString replacement;
        // Up to three pieces are inserted. With none, the edit is a plain deletion, or changes
        // nothing if the length is zero too.
        for (qsizetype n = pick(4); n > 0; --n)
            replacement += pieces[pick(pieces.size())];
        text.replace(location, length, replacement);
        statistics.update(text, {{location, replacement.size()}, length, 0, true});
        // Stops at the first mismatch, since later counts build on this one; the edit number is
        // enough to find the same state again in another run.
        ASSERT_EQ(statistics.afterFrontMatter(), countedAfresh(text)) << "edit " << i;
        ASSERT_EQ(statistics.whole(), DocumentStatistics(text)) << "edit " << i;
    }
}

// A long document typed into here and there, the caret jumping back and forth, as the counts'
// walk from the last edit must find each line.
TEST(RunningStatistics, FollowsEditsJumpingAroundALongText)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Paragraph %1 has é and 字 in it.\n\n").arg(i);
    RunningStatistics statistics(text);
    const qsizetype places[] = {5000, 12, 7000, 6990, 0, 3000, 3001};
    for (const qsizetype place : places) {
        make(text, statistics, {place, 0, u"new words\n"});
        // Takes away the end of what was just typed, its line feed included, and five units after
        // it. At place 12, "new" stays, while " words\n" and the next five go, so a line is split
        // and joined again.
        make(text, statistics, {place + 3, 12, u""});
    }
    // The text has no front matter, so this count has to cover all of it. It is compared once,
    // after all the edits.
    EXPECT_EQ(statistics.afterFrontMatter(), DocumentStatistics(text));
}

} // namespace
} // namespace bw
