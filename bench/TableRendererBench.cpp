#include "platform/Font.h"
#include "rendering/ImageStore.h"
#include "rendering/TableRenderer.h"

#include <benchmark/benchmark.h>

namespace {

// Twelve columns of a few words over the given number of body rows.
std::vector<std::vector<bw::AttributedText>> wideTable(int bodyRows)
{
    bw::TextAttributes attributes;
    attributes.font = bw::Font::system(17);
    std::vector<std::vector<bw::AttributedText>> rows;
    for (int r = 0; r <= bodyRows; ++r) {
        auto& cells = rows.emplace_back();
        for (int c = 0; c < 12; ++c)
            cells.emplace_back(QStringLiteral("cell %1 of row %2, a few words").arg(c).arg(r), attributes);
    }
    return rows;
}

const bw::TableRenderer::Spacing spacing{25.5, 9};

// Drawing a table anew: every width is a new cache entry, as while a window is resized.
void BM_TableRenderNewWidth(benchmark::State& state)
{
    const auto rows = wideTable(int(state.range(0)));
    bw::ImageStore pictures;
    bw::TableRenderer renderer(pictures);
    int width = 300;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(rows, {}, width++ % 2000 + 300, spacing, Qt::gray, "k"));
    state.counters["bytesPerPicture"]
        = double(renderer.usedBytes()) / double(std::min<qint64>(state.iterations(), 2000));
}
BENCHMARK(BM_TableRenderNewWidth)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Restyling an unchanged table: a cache lookup.
void BM_TableRenderCached(benchmark::State& state)
{
    const auto rows = wideTable(100);
    bw::ImageStore pictures;
    bw::TableRenderer renderer(pictures);
    renderer.render(rows, {}, 600, spacing, Qt::gray, "k");
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(rows, {}, 600, spacing, Qt::gray, "k"));
}
BENCHMARK(BM_TableRenderCached);

// A table of thousands of rows, far taller than any picture may be: refused, as a writer's data
// appendix is each time it is restyled.
void BM_TableRenderTooTall(benchmark::State& state)
{
    const auto rows = wideTable(int(state.range(0)));
    bw::ImageStore pictures;
    bw::TableRenderer renderer(pictures);
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(rows, {}, 600, spacing, Qt::gray, "k"));
}
BENCHMARK(BM_TableRenderTooTall)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
