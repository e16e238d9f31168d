#include "PagesDump.h"

#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace bw {
namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pages at the editor's 55 lines and A4's 59, with the page starts.
QString dumpAtBothSizes(const QString& text)
{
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
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QString actual = dumpAtBothSizes(readFile(cases.filePath(name + "/input.fountain")));
        const QString expected = readFile(cases.filePath(name + "/pages.txt"));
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
        const std::vector<ScreenplayPages::Row>& first = pages.pages[0].rows;
        ASSERT_GE(first.size(), 2u);
        EXPECT_EQ(test::dump(first.back().line.cells), "(MORE)");
        EXPECT_EQ(test::dump(first[first.size() - 2].line.cells), c.lastKept);
        EXPECT_EQ(test::dump(pages.pages[1].rows.front().line.cells), "BOB (CONT'D)");
    }
}

TEST(ScreenplayPagination, EndsOnAnyLayoutEvenWithoutLinesPerPage)
{
    for (const int lines : {0, -3, 1}) {
        const ScreenplayPages pages = test::laidOut("INT. A - DAY\n\nWords.\n\nBOB\nHi.\nThere.\nYou.\n", lines);
        EXPECT_EQ(pages.pages.size(), 6u) << lines;
    }
}

} // namespace
} // namespace bw
