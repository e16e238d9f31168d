#include "Corpus.h"

#include "commands/InlineStyleCommands.h"

#include <benchmark/benchmark.h>

// Bold at a caret in the middle of the 1 MB document: one whole parse and one walk of its tree.
static void BM_BoldAtCaret(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const bw::TextRange caret{text.size() / 2, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bw::MarkdownCommands::toggleInline(bw::MarkdownCommands::InlineStyle::bold, text, caret));
}
BENCHMARK(BM_BoldAtCaret)->Unit(benchmark::kMillisecond);
