/*
 * Measures turning Markdown into export input for three targets, and the direct plain-text export,
 * over generated documents of three sizes. The benchmark argument is an index into the size table,
 * which picks the corpus and labels the result. The corpus is built before the timed loop.
 */
#include "Corpus.h"

#include "export/DocumentExport.h"
#include "export/ExportPreparation.h"

#include <benchmark/benchmark.h>

namespace {

// The ranges registered below, 0 to 2, index this table, so both must change together.
const char* const sizes[] = {"10k", "100k", "1m"};

void prepare(benchmark::State& state, bw::ExportTarget target)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(sizes[state.range(0)]));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::ExportPreparation::prepare(text, target));
    // Throughput counts UTF-8 bytes, not the UTF-16 units of QString: "é" is one unit but two
    // bytes.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.SetLabel(sizes[state.range(0)]);
}

} // namespace

static void BM_PrepareHtml(benchmark::State& state)
{
    prepare(state, bw::ExportTarget::html);
}
BENCHMARK(BM_PrepareHtml)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

static void BM_PreparePlainText(benchmark::State& state)
{
    prepare(state, bw::ExportTarget::plainText);
}
BENCHMARK(BM_PreparePlainText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

static void BM_PrepareWord(benchmark::State& state)
{
    prepare(state, bw::ExportTarget::word);
}
BENCHMARK(BM_PrepareWord)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Calls the export itself instead of going through prepare, with the same input and byte count, so
// its figures compare with those above.
static void BM_PlainText(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(sizes[state.range(0)]));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::DocumentExport::plainText(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
    state.SetLabel(sizes[state.range(0)]);
}
BENCHMARK(BM_PlainText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
