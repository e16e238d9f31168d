#include "Corpus.h"

#include "document/markdown/MarkdownDocument.h"
#include "document/screenplay/Screenplay.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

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

// Opening a 120-page script: parse it and style it from plain text.
static void BM_ScreenplayParseAndStyle(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    bw::StylingStores stores;
    bw::MarkdownStyler styler(
        bw::MarkdownTheme::make(bw::TypeKeys::screen().defaults, bw::ColorTheme::light()).forScreenplay(),
        stores.context());
    styler.dimsUnfocusedBlocks = true;
    for (auto _ : state) {
        const bw::MarkdownDocument document(text, true);
        bw::AttributedText storage(text);
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, text.size() / 2));
    }
}
BENCHMARK(BM_ScreenplayParseAndStyle)->Unit(benchmark::kMillisecond);
