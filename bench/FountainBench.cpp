#include "Corpus.h"

#include "document/Screenplay.h"

#include <benchmark/benchmark.h>

// A whole parse of a 120-page script: what every keystroke in a screenplay costs the document model.
static void BM_ScreenplayParse(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::Screenplay::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ScreenplayParse)->Unit(benchmark::kMillisecond);
