#include "Corpus.h"

#include "canvas/TextCanvas.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace bw;

constexpr int viewWidth = 900;
constexpr int viewHeight = 700;

StylingStores& stores()
{
    static StylingStores made;
    return made;
}

MarkdownTheme screenTheme()
{
    return MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
}

// A document opened in a canvas the size of a window, with what the styling placed copied in as
// the editor copies it.
struct Opened {
    std::unique_ptr<DocumentEngine> engine;
    std::unique_ptr<TextCanvas> canvas;

    explicit Opened(const QString& text, std::optional<TextRange> firstScreen = std::nullopt)
    {
        auto styler = std::make_shared<MarkdownStyler>(screenTheme(), stores().context());
        styler->columnWidth = screenTheme().contentWidth();
        engine = std::make_unique<DocumentEngine>(text, false, styler, TextRange{0, 0}, firstScreen);
        canvas = std::make_unique<TextCanvas>(engine->layout());
        canvas->theme = styler->theme;
        canvas->pictures = &stores().pictures;
        canvas->formulas = &stores().math;
        engine->layout().setDefaultFont(canvas->theme.bodyFont);
        canvas->updateMeasureInset(viewWidth, viewHeight);
        canvas->takePlacements(engine->result());
    }

    // Paints the viewport whose top is at y, as the view's paint event does.
    void paint(QImage& image, qreal y) const
    {
        QPainter painter(&image);
        painter.translate(0, -y);
        canvas->paint(painter, QRectF(0, y, viewWidth, viewHeight));
    }

    qreal top(double fraction) const { return std::max<qreal>(0, (canvas->documentHeight() - viewHeight) * fraction); }
};

QImage viewport()
{
    return QImage(viewWidth, viewHeight, QImage::Format_ARGB32_Premultiplied);
}

// One full viewport painted again, as a caret blink over a whole screen or a scroll by a page
// would; the same cost is the aim for every length.
void BM_CanvasPaintViewport(benchmark::State& state, const char* size)
{
    const Opened opened(bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size)));
    const double fraction = double(state.range(0)) / 2;
    QImage image = viewport();
    const qreal y = opened.top(fraction);
    opened.paint(image, y);
    for (auto _ : state)
        opened.paint(image, y);
    state.SetLabel(fraction == 0 ? "top" : fraction == 1 ? "end" : "middle");
}
BENCHMARK_CAPTURE(BM_CanvasPaintViewport, 10k, "10k")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CanvasPaintViewport, 100k, "100k")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CanvasPaintViewport, 1m, "1m")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Opening the 1 MB document up to its first painted screen, styling of that screen included; the
// rest of the styling and layout is left to idle time.
void BM_CanvasFirstScreen(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    Opened(QStringLiteral("$x$ **a**"));
    QImage image = viewport();
    for (auto _ : state) {
        auto opened = std::make_unique<Opened>(text, TextRange{0, 8000});
        opened->paint(image, 0);
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CanvasFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);

// One step of a live resize of the 1 MB document at its middle: the column narrows or widens by
// a few points and the viewport is painted again.
void BM_CanvasResizeStep(benchmark::State& state)
{
    Opened opened(bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m")));
    const qreal y = opened.top(0.5);
    QImage image = viewport();
    opened.paint(image, y);
    // Narrow enough that the column follows the view.
    const qreal narrow = opened.canvas->theme.contentWidth();
    int step = 0;
    for (auto _ : state) {
        opened.canvas->updateMeasureInset(narrow + (step++ % 2 ? 0 : 8), viewHeight);
        opened.paint(image, y);
    }
}
BENCHMARK(BM_CanvasResizeStep)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
