/*
 * Lays out whole screenplays and checks rules that hold for each of them, without expected pages
 * to compare. Generated texts and fixture files are each laid out at four page lengths; checkPages
 * looks at one layout by itself, and placedSources gathers the characters it placed, which must be
 * the same at each length. A cell's source is its offset in the script, and cells with a negative
 * source are passed over.
 */
#include "PagesDump.h"

#include "corpus/FountainCorpus.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace bw {
namespace {

// A new folder with an input.fountain under the fixtures joins the test by itself. A file that
// cannot be opened is left out without a failure.
std::vector<std::pair<QString, QString>> screenplays()
{
    std::vector<std::pair<QString, QString>> texts;
    for (const int pages : {10, 50, 120})
        texts.push_back({QStringLiteral("generated %1 pages").arg(pages), FountainCorpus::generated(pages)});
    const QDir fixtures(test::fixturePath(QStringLiteral("fountain")));
    for (const QString& name : fixtures.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(fixtures.filePath(name + "/input.fountain"));
        if (file.open(QIODevice::ReadOnly))
            texts.push_back({name, QString::fromUtf8(file.readAll())});
    }
    return texts;
}

QString text(const ScreenplayPages::Line& line)
{
    return test::dump(line.cells);
}

// Rows printed beside another row with text of the script: the two halves of dual dialogue.
bool isBeside(const ScreenplayPages::Page& page, const ScreenplayPages::Row& row)
{
    // The count takes in the row itself if it holds script text, so it must exceed 1 for a second
    // one to share the row number.
    return std::count_if(page.rows.begin(), page.rows.end(), [&](const ScreenplayPages::Row& other) {
        return other.row == row.row && !other.line.cells.empty() && other.line.cells.front().source >= 0;
    }) > 1;
}

// The source of every placed cell; a source may stand on several cells of one line only (the
// capitals of one character).
std::set<qsizetype> placedSources(const ScreenplayPages& pages, const std::string& what)
{
    std::map<qsizetype, const ScreenplayPages::Line*> lineOf;
    for (const ScreenplayPages::Page& page : pages.pages) {
        for (const ScreenplayPages::Row& row : page.rows) {
            for (const ScreenplayPages::Cell& cell : row.line.cells) {
                if (cell.source < 0)
                    continue;
                // emplace keeps the first entry, so at->second is the line where this source was
                // first seen, told apart by its address. A cue repeated after a page break must
                // therefore carry negative sources, or its characters would count as placed twice.
                const auto [at, added] = lineOf.emplace(cell.source, &row.line);
                EXPECT_TRUE(added || at->second == &row.line) << what << ": source " << cell.source << " placed twice";
            }
        }
    }
    std::set<qsizetype> sources;
    for (const auto& entry : lineOf)
        sources.insert(entry.first);
    return sources;
}

void checkPages(const ScreenplayPages& pages, int linesPerPage, const std::string& what)
{
    // The title page is skipped, as its entries need not follow the order of the source. At least
    // one script page must come after it.
    const size_t first = pages.hasTitlePage ? 1 : 0;
    ASSERT_LT(first, pages.pages.size()) << what;
    // Carried across rows and pages, so that text set on too early a page fails as well.
    qsizetype last = -1;
    for (size_t k = first; k < pages.pages.size(); ++k) {
        const ScreenplayPages::Page& page = pages.pages[k];
        // A page without rows is allowed only as the sole script page, as for a script with
        // nothing to print.
        EXPECT_TRUE(!page.rows.empty() || pages.pages.size() == first + 1) << what << ": page " << k << " is empty";
        if (k > first && !page.rows.empty() && text(page.rows.front().line).endsWith(" (CONT'D)")) {
            const std::vector<ScreenplayPages::Row>& before = pages.pages[k - 1].rows;
            EXPECT_TRUE(!before.empty() && text(before.back().line) == "(MORE)") << what << ": page " << k;
        }
        for (const ScreenplayPages::Row& row : page.rows) {
            EXPECT_LT(row.row, linesPerPage) << what << ": page " << k;
            // The other direction of the check above: a page that says more follows must have a
            // next page, and that one must open with the continued cue.
            if (text(row.line) == "(MORE)") {
                ASSERT_LT(k + 1, pages.pages.size()) << what;
                EXPECT_TRUE(text(pages.pages[k + 1].rows.front().line).endsWith(" (CONT'D)")) << what << ": page " << k;
            }
            // The halves of dual dialogue alternate row by row, so their sources jump back and
            // forth between two speeches and cannot rise.
            if (isBeside(page, row))
                continue;
            for (const ScreenplayPages::Cell& cell : row.line.cells) {
                if (cell.source < 0)
                    continue;
                // Equal sources are allowed because both letters of SS from one ß share theirs.
                EXPECT_GE(cell.source, last) << what << ": page " << k << " row " << row.row;
                last = cell.source;
            }
        }
    }
    // Strictly rising: two pages may not begin at the same place in the text.
    const std::vector<ScreenplayPages::PageStart> starts = pages.pageStarts();
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GT(starts[i].location, starts[i - 1].location) << what << ": page start " << i;
}

TEST(ScreenplayPagesProperties, PlaceEveryCharacterOnceInOrderOnWholePages)
{
    for (const auto& [name, screenplay] : screenplays()) {
        std::optional<std::set<qsizetype>> expected;
        // Ten lines a page force many breaks and 1000 few. The set found at the first length is
        // what the other three are held to, so a character lost or added at a break shows up.
        for (const int lines : {10, 55, 59, 1000}) {
            const std::string what = QStringLiteral("%1 at %2 lines").arg(name).arg(lines).toStdString();
            const ScreenplayPages pages = test::laidOut(screenplay, lines);
            checkPages(pages, lines, what);
            const std::set<qsizetype> sources = placedSources(pages, what);
            if (!expected)
                expected = sources;
            EXPECT_TRUE(sources == *expected) << what << ": a different set of characters is placed";
        }
    }
}

} // namespace
} // namespace bw
