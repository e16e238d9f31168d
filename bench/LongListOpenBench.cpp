#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

using namespace bw;

constexpr qreal columnWidth = 700;

std::shared_ptr<MarkdownStyler> markdownStyler(StylingStores& stores)
{
    auto styler = std::make_shared<MarkdownStyler>(
        MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()), stores.context());
    styler->columnWidth = columnWidth;
    return styler;
}

double heapInUse()
{
    return double(mallinfo2().uordblks);
}

// A document of nothing but one-letter list items, one per line, as a hostile or generated file
// arrives: opened, styled whole and laid out, as printing or the idle passes finish it. Reports the
// heap the open document holds per item.
void BM_OpenLongList(benchmark::State& state)
{
    const qsizetype items = state.range(0);
    const QString text = QStringLiteral("- a\n").repeated(items);
    StylingStores stores;
    double bytesPerItem = 0;
    for (auto _ : state) {
        const double before = heapInUse();
        DocumentEngine engine(text, false, markdownStyler(stores), TextRange{0, 0});
        engine.layout().setContainerWidth(columnWidth);
        engine.layout().ensureLayout();
        benchmark::DoNotOptimize(engine.hiddenMarkdown().runs.size());
        bytesPerItem = (heapInUse() - before) / double(items);
    }
    state.counters["heap_bytes_per_item"] = bytesPerItem;
}
BENCHMARK(BM_OpenLongList)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
