#include "Corpus.h"

#include "export/DocumentRenderer.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using namespace bw;

MarkdownTheme screenTheme()
{
    return MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
}

// The window's thumbnail of the 1 MB document, as the thumbnail task renders it after a pause.
void BM_DocumentThumbnail(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const MarkdownTheme theme = screenTheme();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentRenderer::thumbnail(text, std::nullopt, theme));
}
BENCHMARK(BM_DocumentThumbnail)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The thumbnailer as the file manager runs it, start-up included: one process a repetition, so
// the median and the slowest run show what a folder of files costs.
void runThumbnailer(benchmark::State& state, const QByteArray& contents)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("doc.md"));
    if (!contents.isNull()) {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            state.SkipWithError("cannot write the document");
            return;
        }
    }
    const QString output = folder.filePath(QStringLiteral("page.png"));
    const int expectedExit = contents.isNull() ? 1 : 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(BW_THUMBNAILER), {QStringLiteral("-s"), QStringLiteral("256"), input, output});
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != expectedExit)
            state.SkipWithError("the thumbnailer did not answer as expected");
    }
}

void BM_ThumbnailerProcess(benchmark::State& state)
{
    runThumbnailer(state, bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m")).toUtf8());
}

void BM_ThumbnailerProcessSmallFile(benchmark::State& state)
{
    runThumbnailer(state, "# Notes\n\nA short note with *emphasis* and a list:\n\n- one\n- two\n");
}

// A file that is gone by the time the thumbnailer runs: the answer is an error, at once.
void BM_ThumbnailerProcessMissingFile(benchmark::State& state)
{
    runThumbnailer(state, QByteArray());
}

double slowest(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

BENCHMARK(BM_ThumbnailerProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20)
    ->ComputeStatistics("max", slowest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThumbnailerProcessSmallFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ComputeStatistics("max", slowest)->ReportAggregatesOnly(true);
BENCHMARK(BM_ThumbnailerProcessMissingFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ComputeStatistics("max", slowest)->ReportAggregatesOnly(true);

RenderedDocument::Options previewOptions(qreal width)
{
    RenderedDocument::Options options;
    options.width = width;
    options.deferredLayout = true;
    return options;
}

// The previewer's first screen (820 by 1000 at the top), which it paints as soon as it is laid out.
void paintFirstScreen(const RenderedDocument& rendering)
{
    QImage screen(int(rendering.width()), 1000, QImage::Format_RGB32);
    QPainter painter(&screen);
    rendering.paint(painter, screen.rect());
}

// The previewer's first rendering of the 1 MB document: parsing, the whole styling, and the
// layout and painting of the first screen (the rest is laid out in idle slices).
void BM_PreviewFirstRender(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const MarkdownTheme theme = screenTheme();
    for (auto _ : state) {
        const RenderedDocument rendering(text, theme, previewOptions(820));
        paintFirstScreen(rendering);
    }
}
BENCHMARK(BM_PreviewFirstRender)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// Resizes the preview of the 1 MB document narrower and back, each time restyling what is fitted
// to the column and then doing what follows.
template <typename Then> void resizeBackAndForth(benchmark::State& state, Then then)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    RenderedDocument rendering(text, screenTheme(), previewOptions(820));
    rendering.finishLayout();
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        rendering.setWidth(narrow ? 500 : 820);
        then(rendering);
    }
}

// What the reader waits for: the new width's first screen laid out and painted.
void BM_PreviewNewWidth(benchmark::State& state)
{
    resizeBackAndForth(state, paintFirstScreen);
}
BENCHMARK(BM_PreviewNewWidth)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(5);

// The whole document laid out at once, as the idle slices do in all and as the previewer's PNG
// mode does before drawing.
void BM_PreviewNewWidthWholeLayout(benchmark::State& state)
{
    resizeBackAndForth(state, [](RenderedDocument& rendering) { rendering.finishLayout(); });
}
BENCHMARK(BM_PreviewNewWidthWholeLayout)->Unit(benchmark::kMillisecond)->Iterations(6)->Repetitions(5);

} // namespace
