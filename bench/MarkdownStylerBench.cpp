#include "Corpus.h"
#include "FullStyle.h"

#include "document/markdown/MarkdownDocument.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"

#include <benchmark/benchmark.h>

namespace {

const QString& document1m()
{
    static const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    return text;
}

// The parse the styler's figure stands beside.
void BM_ParseDocument1M(benchmark::State& state)
{
    const QString& text = document1m();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownDocument(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ParseDocument1M)->Unit(benchmark::kMillisecond);

// A full style of the whole text into fresh storage, as when a document is opened.
void BM_StyleDocument1M(benchmark::State& state)
{
    const QString& text = document1m();
    bw::bench::styleWholeText(state, text);
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_StyleDocument1M)->Unit(benchmark::kMillisecond);

// One block in the middle of a styled document, as after a keystroke.
void BM_RestyleMiddleBlock1M(benchmark::State& state)
{
    const QString& text = document1m();
    const bw::MarkdownDocument document(text);
    bw::StylingStores stores;
    bw::MarkdownStyler styler(bw::MarkdownTheme::make(bw::TypeSettings{}, bw::ColorTheme::light()), stores.context());
    bw::AttributedText storage(text);
    styler.applyStyles(storage, document, 0);
    const auto& blocks = document.blockRanges();
    const bw::TextRange block = blocks[blocks.size() / 2].utf16Range;
    for (auto _ : state)
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, block.location, block));
}
BENCHMARK(BM_RestyleMiddleBlock1M)->Unit(benchmark::kMicrosecond);

} // namespace
