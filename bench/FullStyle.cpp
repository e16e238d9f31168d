#include "FullStyle.h"

#include "document/MarkdownDocument.h"
#include "platform/AttributedText.h"
#include "styling/ColorTheme.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/TypeSettings.h"

#include <benchmark/benchmark.h>

namespace bw::bench {

void styleWholeText(benchmark::State& state, const QString& text)
{
    const MarkdownDocument document(text);
    StylingStores stores;
    MarkdownStyler styler(MarkdownTheme::make(TypeSettings{}, ColorTheme::light()), stores.context());
    for (auto _ : state) {
        state.PauseTiming();
        AttributedText storage(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, 0));
    }
}

} // namespace bw::bench
