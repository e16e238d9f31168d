#include "Corpus.h"
#include "Percentile.h"

#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace bw;

constexpr qreal columnWidth = 700;
constexpr int firstScreenLines = 60;
// More than 60 lines of text on the first screen, whatever their length.
constexpr TextRange firstScreenText{0, 8000};

// The stores of the process, as the application makes them once.
StylingStores& stores()
{
    static StylingStores made;
    return made;
}

std::shared_ptr<MarkdownStyler> markdownStyler()
{
    auto styler = std::make_shared<MarkdownStyler>(
        MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()), stores().context());
    styler->columnWidth = columnWidth;
    return styler;
}

QString readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void paintFirstScreen(TextLayout& layout)
{
    const qreal height = firstScreenLines * layout.defaultFont().pointSizeF() * 1.6;
    const QRectF screen(0, 0, columnWidth, height);
    layout.setVisibleRect(screen);
    QImage image(int(columnWidth), int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paint(painter, {0, 0}, screen);
}


// Opening a document: read the file, parse it, style the blocks of the first screen, lay out and
// paint its first 60 lines into an image. The rest is left to idle time.
void BM_OpenToFirstScreen(benchmark::State& state, const char* size)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("document.md"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size)).toUtf8());
    file.close();
    // Fonts and the formula font are loaded once per process, before any document opens.
    DocumentEngine(QStringLiteral("$x$ **a**"), false, markdownStyler()).layout().ensureLayout();
    for (auto _ : state) {
        auto engine
            = std::make_unique<DocumentEngine>(readFile(path), false, markdownStyler(), TextRange{0, 0}, firstScreenText);
        engine->layout().setContainerWidth(columnWidth);
        paintFirstScreen(engine->layout());
        benchmark::DoNotOptimize(engine->layout().laidOutParagraphCount());
        // Closing the document is not part of opening it.
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_OpenToFirstScreen, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_OpenToFirstScreen, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(10);

// After opening, the rest of the full pass in slices of 5 ms, as idle time would run them: how
// long the longest slice really takes. Then the layout finishes too, and the resident memory of
// the whole document opened, styled and laid out is reported.
void BM_FullRestyleSlices(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    std::vector<double> slices;
    for (auto _ : state) {
        DocumentEngine engine(text, false, markdownStyler(), TextRange{0, 0}, firstScreenText);
        engine.layout().setContainerWidth(columnWidth);
        paintFirstScreen(engine.layout());
        while (!engine.isFullyStyled()) {
            QElapsedTimer timer;
            timer.start();
            engine.styleSlice(5);
            slices.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        while (engine.layout().layOutSlice(5)) {
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["slices"] = double(slices.size()) / double(state.iterations());
    state.counters["median_slice_ms"] = bench::percentile(slices, 0.5);
    state.counters["longest_slice_ms"] = bench::percentile(slices, 1);
    state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024;
}
BENCHMARK_CAPTURE(BM_FullRestyleSlices, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FullRestyleSlices, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(1);

// A fully styled document with its map of hidden markup built, as after the opening pass.
std::unique_ptr<DocumentEngine> styledWithMap(const QString& text)
{
    auto engine = std::make_unique<DocumentEngine>(text, false, markdownStyler(), TextRange{0, 0}, firstScreenText);
    while (!engine->isFullyStyled())
        engine->styleSlice(1000);
    engine->hiddenMarkdown();
    return engine;
}

// A key as the editor makes it: the map of hidden markup the key reads is brought up to date
// first, then the change is applied. How long the map and the whole key take, in milliseconds.
struct KeyTimes {
    std::vector<double> map;
    std::vector<double> key;

    void type(DocumentEngine& engine)
    {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(engine.hiddenMarkdown().runs.size());
        map.push_back(double(timer.nsecsElapsed()) / 1e6);
        const qsizetype at = engine.selection()->location;
        engine.apply(ProposedChange::replacing({at, 0}, QStringLiteral("x"), at + 1), EditKind::typing);
        key.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Once the key is on the screen, out of the way of the next.
        engine.catchUpMap();
    }

    void report(benchmark::State& state) const
    {
        state.counters["median_map_ms"] = bench::percentile(map, 0.5);
        state.counters["longest_map_ms"] = bench::percentile(map, 1);
        state.counters["median_key_ms"] = bench::percentile(key, 0.5);
        state.counters["longest_key_ms"] = bench::percentile(key, 1);
    }
};

// The key after a caret jump from one end of the text to the other (Ctrl+End, Ctrl+Home), the
// jump itself not timed.
void BM_KeyAfterCaretJump(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    KeyTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        const auto engine = styledWithMap(text);
        state.ResumeTiming();
        for (int jump = 0; jump < 20; ++jump) {
            engine->select(TextRange{jump % 2 == 0 ? engine->text().length() : 0, 0});
            times.type(*engine);
        }
    }
    times.report(state);
}
BENCHMARK_CAPTURE(BM_KeyAfterCaretJump, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(1);

// The key after each idle slice of the opening pass, the slices themselves not timed.
void BM_KeyAfterSlice(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    KeyTimes times;
    for (auto _ : state) {
        DocumentEngine engine(text, false, markdownStyler(), TextRange{0, 0}, firstScreenText);
        engine.hiddenMarkdown();
        while (!engine.isFullyStyled()) {
            engine.styleSlice(5);
            times.type(engine);
        }
    }
    times.report(state);
}
BENCHMARK_CAPTURE(BM_KeyAfterSlice, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
