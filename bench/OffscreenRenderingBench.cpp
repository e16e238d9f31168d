#include "Corpus.h"

#include "export/DocumentRenderer.h"
#include "styling/ColorTheme.h"
#include "styling/TypeKeys.h"

#include <QFile>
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

// The previewer's first rendering of the whole 1 MB document.
void BM_PreviewFirstRender(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const MarkdownTheme theme = screenTheme();
    for (auto _ : state)
        benchmark::DoNotOptimize(DocumentRenderer::makeView(text, theme, std::nullopt, 820, false, false));
}
BENCHMARK(BM_PreviewFirstRender)->Unit(benchmark::kMillisecond)->Iterations(3);

// A resize of the preview: the same rendering laid out at a narrower width and back.
void BM_PreviewNewWidth(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const auto rendering = DocumentRenderer::makeView(text, screenTheme(), std::nullopt, 820, false, false);
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        rendering->setWidth(narrow ? 500 : 820);
    }
}
BENCHMARK(BM_PreviewNewWidth)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
