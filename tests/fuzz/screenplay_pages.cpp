// Screenplays come from anywhere and print on any paper: the pages of any text, at any number of
// lines a page, hold every row inside the page, mark every split speech on both sides of the
// break, and draw as a PDF.
#include "FuzzSupport.h"
#include "FuzzText.h"

#include "document/screenplay/Screenplay.h"
#include "export/screenplay/ScreenplayPages.h"
#include "export/screenplay/ScreenplayPrinting.h"

#include <QBuffer>
#include <QPdfWriter>

#include <algorithm>

namespace {

using bw::ScreenplayPages;

// Drawing a PDF costs far more than paging; only short scripts are drawn, so the fuzzer keeps its pace.
constexpr qsizetype longestDrawn = 2000;

QString plain(const ScreenplayPages::Cells& cells)
{
    QString text;
    for (const ScreenplayPages::Cell& cell : cells)
        text += QStringView(cell.character);
    return text;
}

// A line the layout added, with no character of the script.
bool isAdded(const ScreenplayPages::Line& line, QStringView text)
{
    return std::all_of(line.cells.begin(), line.cells.end(), [](const auto& cell) { return cell.source < 0; })
        && plain(line.cells) == text;
}

// The cue the layout repeats at the top of a page; a long name wraps it over several rows.
bool startsWithAddedCue(const std::vector<ScreenplayPages::Row>& rows)
{
    QString cue;
    for (const ScreenplayPages::Row& row : rows) {
        const auto& cells = row.line.cells;
        if (cells.empty() || !std::all_of(cells.begin(), cells.end(), [](const auto& cell) { return cell.source < 0; }))
            break;
        cue += (cue.isEmpty() ? QString() : QStringLiteral(" ")) + plain(cells);
    }
    return cue.endsWith(QStringLiteral(" (CONT'D)"));
}

void checkPages(const ScreenplayPages& pages, int linesPerPage, qsizetype length)
{
    const size_t first = pages.hasTitlePage ? 1 : 0;
    if (pages.pages.size() <= first)
        bw::fuzz::fail("no page of the script");
    for (size_t k = first; k < pages.pages.size(); ++k) {
        const std::vector<ScreenplayPages::Row>& rows = pages.pages[k].rows;
        for (const ScreenplayPages::Row& row : rows) {
            if (row.row < 0 || row.row >= std::max(linesPerPage, 1))
                bw::fuzz::fail("a row outside its page");
            for (const ScreenplayPages::Cell& cell : row.line.cells)
                if (cell.source >= length)
                    bw::fuzz::fail("a cell from outside the text");
            if (!isAdded(row.line, u"(MORE)"))
                continue;
            if (&row != &rows.back() || k + 1 == pages.pages.size() || !startsWithAddedCue(pages.pages[k + 1].rows))
                bw::fuzz::fail("(MORE) without the cue again at the top of the next page");
        }
        if (k > first && startsWithAddedCue(rows)) {
            const std::vector<ScreenplayPages::Row>& before = pages.pages[k - 1].rows;
            if (before.empty() || !isAdded(before.back().line, u"(MORE)"))
                bw::fuzz::fail("(CONT'D) without (MORE) at the foot of the page before");
        }
    }
    const std::vector<ScreenplayPages::PageStart> starts = pages.pageStarts();
    for (size_t i = 1; i < starts.size(); ++i)
        if (starts[i].location <= starts[i - 1].location)
            bw::fuzz::fail("page starts out of order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::fuzz::ensureApplication();
    if (size == 0)
        return 0;
    // Below one line a page too, which the layout must survive.
    const int linesPerPage = int(data[0] % 64) - 2;
    const QString text = bw::fuzz::textFromBytes(data + 1, size - 1);
    ScreenplayPages::Layout layout;
    layout.linesPerPage = linesPerPage;
    checkPages(ScreenplayPages(bw::Screenplay::parse(text), text, layout), linesPerPage, text.size());

    if (text.size() > longestDrawn)
        return 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(data[0] % 2 ? QPageSize::A4 : QPageSize::Letter));
    if (!bw::ScreenplayPrinting::paint(text, writer))
        bw::fuzz::fail("the PDF was not drawn");
    return 0;
}
