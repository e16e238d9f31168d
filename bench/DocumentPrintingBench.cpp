/*
 * Times whole print runs of a generated document into a PDF in a temporary folder. The corpus,
 * stores and renderer are made once, outside the timing, while each iteration sets up its own
 * printer and prints all the text again.
 */
#include "Corpus.h"

#include "app/export/CanvasPaperView.h"
#include "app/export/DocumentPrinting.h"
#include "app/export/PrintSetup.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Printing a Markdown document to an A4 PDF: styling for paper, layout, pagination and drawing,
// with the pages it took.
static void BM_DocumentPrinting(benchmark::State& state, const char* size)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    bw::StylingStores stores;
    bw::LibavVideoStill videos;
    const bw::PaperRenderer renderer = bw::CanvasPaperView::renderer(stores.context(), videos);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    for (auto _ : state) {
        // A printer made anew in each pass starts a new print job, and every pass writes to the
        // same path.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // The metric system is fixed here, so the paper does not depend on the machine's locale.
        printer.setPageLayout(bw::PrintSetup(QLocale::MetricSystem).pageLayout());
        if (!bw::DocumentPrinting::paint(text, QStringLiteral("Corpus"), {}, printer, renderer))
            state.SkipWithError("printing failed");
    }
    // Read after the loop, so this is the size of the last PDF.
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK_CAPTURE(BM_DocumentPrinting, 100k, "100k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DocumentPrinting, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(1);
