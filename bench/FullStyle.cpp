/*
 * Styles one parsed document over and over with a single styler; document, stores and styler
 * outlive the loop, so whatever the stores keep from one pass is there for the next.
 */
#include "FullStyle.h"

#include "document/markdown/MarkdownDocument.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"

#include <benchmark/benchmark.h>

namespace bw::bench {

void styleWholeText(benchmark::State& state, const QString& text)
{
    const MarkdownDocument document(text);
    StylingStores stores;
    MarkdownStyler styler(MarkdownTheme::make(TypeSettings{}, ColorTheme::light()), stores.context());
    for (auto _ : state) {
        // Copying the text into new storage is kept off the clock.
        state.PauseTiming();
        AttributedText storage(text);
        state.ResumeTiming();
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, 0));
    }
}

} // namespace bw::bench
