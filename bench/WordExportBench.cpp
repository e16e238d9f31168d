#include "Corpus.h"

#include "export/ExportStores.h"
#include "export/word/WordExport.h"
#include "rendering/LibavVideoStill.h"
#include "styling/StylingStores.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <memory>

namespace {

// The size of every XML part and of all pictures together, as counters.
void countParts(benchmark::State& state, const QByteArray& package)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        state.SkipWithError("the package is no ZIP archive");
        return;
    }
    double media = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t status;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &status) != 0)
            continue;
        const QString name = QString::fromUtf8(status.name);
        if (name.startsWith(QStringLiteral("word/media/")))
            media += double(status.size) / 1024;
        else
            state.counters[QFileInfo(name).fileName().toStdString() + " KB"] = double(status.size) / 1024;
    }
    state.counters["media KB"] = media;
    zip_close(archive);
    state.counters["package KB"] = double(package.size()) / 1024;
}

} // namespace

// Stores as the application holds them for its whole run.
struct Stores {
    bw::StylingStores styling;
    bw::LibavVideoStill videos;
    bw::ExportStores exports{styling.pictures, styling.media, styling.math, videos};
};

// The 1 MB corpus with its pictures missing. Argument 0: the application's first export of it,
// from stores that have typeset and encoded none of its formulas yet; 1: every later export, from
// stores that already hold them.
static void BM_WordDocx(benchmark::State& state)
{
    const bool again = state.range(0) == 1;
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    auto stores = std::make_unique<Stores>();
    QByteArray package;
    if (again)
        package = bw::WordExport::docx(stores->exports, text, {}, nullptr);
    for (auto _ : state) {
        if (!again) {
            state.PauseTiming();
            stores = std::make_unique<Stores>();
            state.ResumeTiming();
        }
        package = bw::WordExport::docx(stores->exports, text, {}, nullptr);
        benchmark::DoNotOptimize(package);
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    countParts(state, package);
}
BENCHMARK(BM_WordDocx)
    ->ArgName("again")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
