/*
 * Times turning a Markdown corpus into HTML, as a file export and as a copy. The export is
 * measured with stores made in each iteration and with stores shared by the whole loop, so the gap
 * between the two shows what kept stores save. The corpus is read before timing starts.
 */
#include "Corpus.h"
#include "export/DocumentExport.h"
#include "export/ExportAssets.h"
#include "export/ExportStores.h"
#include "export/RichText.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Members are built in the order declared, and the last takes the others in its initializer, so it
// must stay below them.
struct Stores {
    bw::StylingStores styling;
    bw::LibavVideoStill videos;
    bw::ExportStores stores{styling.pictures, styling.media, styling.math, videos};
};

// Only forms the address; no such file is written to the folder.
QUrl corpusDocument(const QTemporaryDir& folder)
{
    return QUrl::fromLocalFile(folder.filePath(QStringLiteral("Corpus.md")));
}

// Every run with new stores: the formulas are typeset afresh. The corpus's pictures are missing.
void BM_HtmlExportCold(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const QTemporaryDir folder;
    for (auto _ : state) {
        // Made inside the timed loop, so building and destroying the stores counts too.
        Stores stores;
        bw::ExportAssets assets(folder.filePath(QStringLiteral("Corpus.html")));
        benchmark::DoNotOptimize(
            bw::DocumentExport::html(text, corpusDocument(folder), bw::ExportTarget::html, &assets, stores.stores));
    }
}
BENCHMARK(BM_HtmlExportCold)->Unit(benchmark::kMillisecond);

// Only the first iteration meets new stores; the assets are still made anew each time.
void BM_HtmlExportWarm(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const QTemporaryDir folder;
    Stores stores;
    for (auto _ : state) {
        bw::ExportAssets assets(folder.filePath(QStringLiteral("Corpus.html")));
        benchmark::DoNotOptimize(
            bw::DocumentExport::html(text, corpusDocument(folder), bw::ExportTarget::html, &assets, stores.stores));
    }
}
BENCHMARK(BM_HtmlExportWarm)->Unit(benchmark::kMillisecond);

// What a copy as HTML makes: the pasteable HTML and the RTF from it.
void BM_PasteableHtmlAndRtf(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("100k"));
    const QTemporaryDir folder;
    Stores stores;
    for (auto _ : state) {
        const QString html = bw::DocumentExport::pasteableHTML(text, corpusDocument(folder), stores.stores);
        benchmark::DoNotOptimize(bw::RichText::rtf(html));
    }
}
BENCHMARK(BM_PasteableHtmlAndRtf)->Unit(benchmark::kMillisecond);

} // namespace
