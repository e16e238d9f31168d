#include "Corpus.h"

#include "app/window/BackgroundStatistics.h"
#include "document/RunningStatistics.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>

namespace {

using namespace bw;

// A letter typed in the middle of the document and deleted again: two keystrokes' counting, as
// the window follows each and the status line reads the counts after it.
void BM_KeystrokeCounting(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    const qsizetype middle = text.indexOf(u' ', text.size() / 2) + 1;
    // The texts are the editor's to make; only the counting is measured.
    const QString typed = QString(text).insert(middle, u'x');
    RunningStatistics statistics(text);
    for (auto _ : state) {
        statistics.update(typed, {{middle, 1}, 0, 0, true});
        benchmark::DoNotOptimize(statistics.afterFrontMatter());
        statistics.update(text, {{middle, 0}, 1, 0, true});
        benchmark::DoNotOptimize(statistics.afterFrontMatter());
    }
}
BENCHMARK_CAPTURE(BM_KeystrokeCounting, 1m, "1m")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_KeystrokeCounting, 4m, "4m")->Unit(benchmark::kMicrosecond);

// The counting once per opened document, after the first paint.
void BM_OpeningCount(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    for (auto _ : state)
        benchmark::DoNotOptimize(RunningStatistics(text).afterFrontMatter());
}
BENCHMARK_CAPTURE(BM_OpeningCount, 1m, "1m")->Unit(benchmark::kMillisecond);

// The window's thread's share of the opening count: handing the text to the worker, and taking
// its counts in when they arrive. The wait for the worker is not timed.
void BM_OpeningCountOnTheWindowsThread(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    QFuture<RunningStatistics> counting;
    std::function<void(RunningStatistics)> arrive;
    const BackgroundStatistics::Counter counter
        = [&](const QString& whole, std::function<void(RunningStatistics)> done) {
              counting = QtConcurrent::run([whole] { return RunningStatistics(whole); });
              arrive = std::move(done);
          };
    for (auto _ : state) {
        BackgroundStatistics statistics([] {}, counter);
        benchmark::DoNotOptimize(statistics.of(text, 1));
        state.PauseTiming();
        counting.waitForFinished();
        state.ResumeTiming();
        arrive(counting.result());
        benchmark::DoNotOptimize(statistics.of(text, 1));
    }
}
BENCHMARK_CAPTURE(BM_OpeningCountOnTheWindowsThread, 1m, "1m")->Unit(benchmark::kMillisecond);

} // namespace
