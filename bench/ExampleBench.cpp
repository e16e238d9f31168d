#include "Corpus.h"

#include <benchmark/benchmark.h>

// The floor under every parser figure: turning a 1 MB document into the UTF-8 the parser reads.
static void BM_CorpusToUtf8(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toUtf8());
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_CorpusToUtf8)->Unit(benchmark::kMillisecond);
