#include "Corpus.h"

#include "document/screenplay/Screenplay.h"
#include "export/screenplay/ScreenplayPages.h"
#include "export/screenplay/ScreenplayPdf.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// What the editor does after each pause in typing: the page layout of a 120-page script.
static void BM_ScreenplayPages(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    const bw::Screenplay screenplay = bw::Screenplay::parse(text);
    size_t pages = 0;
    for (auto _ : state) {
        const bw::ScreenplayPages laidOut(screenplay, text, bw::ScreenplayPages::Layout{});
        pages = laidOut.pages.size();
        benchmark::DoNotOptimize(laidOut.pages.data());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_ScreenplayPages)->Unit(benchmark::kMillisecond);

// Exporting a 120-page script as a US Letter PDF, with the file's size.
static void BM_ScreenplayPdf(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.pdf"));
    for (auto _ : state)
        bw::ScreenplayPdf::write(text, QStringLiteral("Script"), QPageSize(QPageSize::Letter), path);
    state.counters["bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_ScreenplayPdf)->Unit(benchmark::kMillisecond);
