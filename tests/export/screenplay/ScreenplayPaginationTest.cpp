/*
 * Checks where pages break and what is printed at a break. The first test compares whole dumps
 * with golden files; the others build small scripts, lay them out with test::laidOut and read the
 * rows on either side of a break. The layout splits a speech by ending the page on "(MORE)" and
 * opening the next with the cue marked "(CONT'D)". Scripts are built so that the break falls at a
 * known row, which makes the number of fill lines part of each expectation.
 */
#include "PagesDump.h"

#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace bw {
namespace {

// A file that cannot be read gives an empty string. A missing pages.txt thus shows as a mismatch
// in the golden test, and the actual dump is written out for it.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pages at the editor's 55 lines and A4's 59, with the page starts.
QString dumpAtBothSizes(const QString& text)
{
    // Each start is written as number@location, with "!" after a forced one.
    QString out;
    for (const int lines : {55, 59}) {
        const ScreenplayPages pages = test::laidOut(text, lines);
        out += QStringLiteral("== %1 lines\n").arg(lines) + test::dump(pages) + QStringLiteral("starts:");
        for (const ScreenplayPages::PageStart& start : pages.pageStarts())
            out += QStringLiteral(" %1@%2%3").arg(start.number).arg(start.location).arg(start.isForced ? "!" : "");
        out += u'\n';
    }
    return out;
}

TEST(ScreenplayPagination, MatchesTheGoldenPages)
{
    const QDir cases(test::fixturePath(QStringLiteral("screenplay-pages")));
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // With no cases found the loop would check nothing and the test would pass.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString actual = dumpAtBothSizes(readFile(cases.filePath(name + "/input.fountain")));
        const QString expected = readFile(cases.filePath(name + "/pages.txt"));
        // On a mismatch the whole actual dump goes to the output folder under the case's name, to
        // be compared with its pages.txt. The input is read as UTF-8 and the dump is written as
        // UTF-8, so both sides agree on accents.
        if (actual != expected) {
            QFile out(test::outputPath("screenplay-pages-" + name + ".txt"));
            if (out.open(QIODevice::WriteOnly))
                out.write(actual.toUtf8());
        }
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << name.toStdString();
    }
}

// The kept lines end at the last one kept: a page may not end on a parenthetical, and a speech
// line before one stays.
TEST(ScreenplayPagination, SplitsASpeechBetweenSpeechLinesOnly)
{
    // At 10 lines a page the fill takes rows 0 to 3, a blank line row 4 and BOB row 5, which
    // leaves rows 6 to 9. In the second case lines a to c take 6 to 8 and "(MORE)" takes 9. In the
    // first, row 8 would be the parenthetical, so the page ends after Line b. instead.
    const QString fill = "Fill one.\nFill two.\nFill three.\nFill four.\n\nBOB\n";
    const struct {
        QString speech;
        QString lastKept;
    } cases[] = {
        {"Line a.\nLine b.\n(beat)\nLine c.\nLine d.\nLine e.", "Line b."},
        {"Line a.\nLine b.\nLine c.\n(beat)\nLine d.\nLine e.", "Line c."},
    };
    for (const auto& c : cases) {
        const ScreenplayPages pages = test::laidOut(fill + c.speech, 10);
        ASSERT_GE(pages.pages.size(), 2u);
        // The last row is the added "(MORE)", so the last line kept from the speech is the one
        // before it.
        const std::vector<ScreenplayPages::Row>& first = pages.pages[0].rows;
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(test::dump(first.back().line.cells), "(MORE)");
        EXPECT_EQ(test::dump(first[first.size() - 2].line.cells), c.lastKept);
        EXPECT_EQ(test::dump(pages.pages[1].rows.front().line.cells), "BOB (CONT'D)");
    }
}

// A cue already marked as continuing, as the cue extensions offer it, is marked once on the next
// page, however the writer spelt the mark.
TEST(ScreenplayPagination, MarksACueThatAlreadyContinuesOnce)
{
    // The same fill as above: the cue is on row 5 and five speech lines do not fit in the four
    // rows left, so the speech has to split.
    const QString fill = "Fill one.\nFill two.\nFill three.\nFill four.\n\n";
    const QString speech = "\nLine a.\nLine b.\nLine c.\nLine d.\nLine e.";
    const struct {
        QString cue;
        QString next;
    } cases[] = {
        {"BOB (CONT'D)", "BOB (CONT'D)"},
        {"BOB (cont'd)", "BOB (cont'd)"},
        {"BOB (CONT’D)", "BOB (CONT’D)"},
        {"BOB (V.O.)", "BOB (V.O.) (CONT'D)"},
    };
    // The mark is recognised in either case and with a straight or curly apostrophe, and then the
    // cue is repeated as the writer spelt it. Another extension such as (V.O.) does not count as
    // the mark and stays in front of the added one.
    for (const auto& c : cases) {
        const ScreenplayPages pages = test::laidOut(fill + c.cue + speech, 10);
        ASSERT_GE(pages.pages.size(), 2u) << c.cue.toStdString();
        EXPECT_EQ(test::dump(pages.pages[1].rows.front().line.cells).toStdString(), c.next.toStdString());
    }
}

// A speech of that many lines after fill lines of action, every parentheticalEvery-th line a
// parenthetical (none at 0), each line told apart by its number.
QString speechAfterFill(int fill, int lines, int parentheticalEvery)
{
    QString text = "INT. ROOM - DAY\n\n";
    for (int i = 1; i <= fill; ++i)
        text += QStringLiteral("Fill %1.\n").arg(i);
    text += "\nBOB\n";
    for (int i = 1; i <= lines; ++i) {
        const bool parenthetical = parentheticalEvery > 0 && i % parentheticalEvery == 0 && i > 1 && i < lines;
        text += parenthetical ? QStringLiteral("(beat %1)\n").arg(i) : QStringLiteral("Line %1.\n").arg(i);
    }
    return text;
}

bool isSpeechLine(const QString& line)
{
    return line.startsWith("Line ") || line.startsWith("(beat ");
}

// However many pages a speech runs over, each break inside it ends the page on "(MORE)" and
// begins the next with the cue again, and every line of it is placed once, in order.
TEST(ScreenplayPagination, MarksEveryBreakInsideASpeechOnBothSides)
{
    for (const int parentheticalEvery : {0, 4}) {
        for (const int fill : {0, 7, 30}) {
            // Each length from 1 to 400 is tried so that the end of the speech meets the end of a
            // page at every possible row.
            for (int lines = 1; lines <= 400; ++lines) {
                const std::string what = QStringLiteral("%1 lines after %2 of fill, parenthetical every %3")
                                             .arg(lines)
                                             .arg(fill)
                                             .arg(parentheticalEvery)
                                             .toStdString();
                const QString text = speechAfterFill(fill, lines, parentheticalEvery);
                const ScreenplayPages pages = test::laidOut(text, 55);
                // The longest case fits in nine: after 30 lines of fill the cue is on row 33, and
                // 20 speech lines fit above "(MORE)". The other 380 go 53 to a page, between the
                // repeated cue and "(MORE)", which takes eight more pages. Going past this means
                // that the layout makes too little progress.
                ASSERT_LE(pages.pages.size(), 9u) << what;
                // The number of the speech line due next, kept across pages. A line that is
                // skipped, repeated or out of order fails the comparison, and the check after the
                // page loop finds lines missing at the end.
                int next = 1;
                for (size_t k = 0; k < pages.pages.size(); ++k) {
                    const std::vector<ScreenplayPages::Row>& rows = pages.pages[k].rows;
                    ASSERT_FALSE(rows.empty()) << what << ": page " << k;
                    for (const ScreenplayPages::Row& row : rows) {
                        const QString line = test::dump(row.line.cells);
                        if (isSpeechLine(line)) {
                            EXPECT_TRUE(line == QStringLiteral("Line %1.").arg(next) || line == QStringLiteral("(beat %1)").arg(next))
                                << what << ": " << line.toStdString() << " in place of line " << next;
                            ++next;
                        }
                        if (line == "(MORE)") {
                            // Compares addresses, so rows must stay a reference into the page and
                            // not a copy.
                            EXPECT_EQ(&row, &rows.back()) << what << ": page " << k;
                        }
                    }
                    if (k == 0)
                        continue;
                    // The speech is the last thing in the script, so if the page before holds any
                    // of it, the break between the two pages falls inside the speech.
                    const bool speechBefore = std::any_of(pages.pages[k - 1].rows.begin(), pages.pages[k - 1].rows.end(),
                        [](const ScreenplayPages::Row& row) { return isSpeechLine(test::dump(row.line.cells)); });
                    if (!speechBefore)
                        continue;
                    EXPECT_EQ(test::dump(pages.pages[k - 1].rows.back().line.cells).toStdString(), "(MORE)") << what << ": page " << k;
                    EXPECT_EQ(test::dump(rows.front().line.cells).toStdString(), "BOB (CONT'D)") << what << ": page " << k;
                }
                EXPECT_EQ(next, lines + 1) << what;
            }
        }
    }
}

TEST(ScreenplayPagination, EndsOnAnyLayoutEvenWithoutLinesPerPage)
{
    // The script prints six lines, and a limit of 0 or less gives the same six pages as a limit of
    // 1. Every page must take at least one line, or the layout would not end. A page this short
    // has no room for "(MORE)" or a repeated cue.
    for (const int lines : {0, -3, 1}) {
        const ScreenplayPages pages = test::laidOut("INT. A - DAY\n\nWords.\n\nBOB\nHi.\nThere.\nYou.\n", lines);
        EXPECT_EQ(pages.pages.size(), 6u) << lines;
    }
}

} // namespace
} // namespace bw
