#include "Corpus.h"

#include "export/DocumentRenderer.h"
#include "styling/ColorTheme.h"
#include "styling/TypeKeys.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

// The thumbnailer as the file manager runs it on the 1 MB document, start-up included.
void BM_ThumbnailerProcess(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString input = folder.filePath(QStringLiteral("doc.md"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the corpus");
        return;
    }
    file.write(bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m")).toUtf8());
    file.close();
    const QString output = folder.filePath(QStringLiteral("page.png"));
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(BW_THUMBNAILER), {QStringLiteral("-s"), QStringLiteral("256"), input, output});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("the thumbnailer failed");
    }
}
BENCHMARK(BM_ThumbnailerProcess)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(1);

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
