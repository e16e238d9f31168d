/*
 * Times spell checking in two ways: a worker's check of a whole corpus document, and the
 * proofreader's step to the next issue once an edit has followed a finished check. Both benchmarks
 * build their worker through the same helper over a temporary folder and skip when its checker is
 * unavailable. Results arrive through callbacks or controller state, so each benchmark runs the Qt
 * event loop until it sees them.
 */
#include "BenchEditor.h"
#include "Corpus.h"

#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/proofreading/SpellingWorker.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/HunspellChecker.h"
#include "platform/UserDefaults.h"
#include "settings/TypeKeys.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace bw;

// A worker over the installed en_US dictionary, learning into a folder of its own.
std::unique_ptr<SpellingWorker> englishWorker(const QTemporaryDir& folder)
{
    return std::make_unique<SpellingWorker>(std::make_unique<HunspellChecker>(
        HunspellChecker::find(HunspellChecker::systemFolders(), QStringLiteral("en_US")),
        folder.filePath(QStringLiteral("learned-words.txt"))));
}

// The worker's full check of a corpus document, from the request to the result on the GUI thread.
void BM_SpellingFullCheck(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    // Declared before the worker, so it is destroyed after it and the learned words' folder exists
    // for the worker's whole life.
    QTemporaryDir folder;
    const auto worker = englishWorker(folder);
    if (!worker->checker().isAvailable()) {
        state.SkipWithError("hunspell-en-us is not installed");
        return;
    }
    size_t misspelled = 0;
    for (auto _ : state) {
        bool done = false;
        // The callback writes to locals by reference, so an iteration must not end before it has
        // run.
        worker->check(1, text, [&](std::vector<TextRange> found) {
            misspelled = found.size();
            done = true;
        });
        // The result is delivered on this thread, so a plain blocking wait would never see it;
        // WaitForMoreEvents sleeps between events instead of spinning.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["misspelled"] = double(misspelled);
}

// Stepping to the next issue from the middle of the document after an edit made the last check's
// marks stale: the skipped ranges and a scan to the first misspelled word.
void BM_ProofreaderNextStale(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    QTemporaryDir folder;
    UserDefaults::setStorageDirectory(folder.path());
    const auto worker = englishWorker(folder);
    if (!worker->checker().isAvailable()) {
        state.SkipWithError("hunspell-en-us is not installed");
        return;
    }
    bench::BenchEditor bench(text);
    MarkdownEditorView& editor = *bench.editor;
    const EditorController& controller = bench.controller;
    // Must come before proofreader() is dereferenced below.
    editor.coordinator().startProofreading(*worker);
    Proofreader& proofreader = *editor.coordinator().proofreader();
    proofreader.setSpellingChecked(true);
    proofreader.checkNow();
    while (
        !controller.proofreading() || controller.proofreading()->state != EditorController::Proofreading::State::found)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    MarkdownTextView& view = editor.textView();
    const qsizetype middle = text.size() / 2;
    view.setSelectedRange({middle, 0});
    // Edits only after the first check has finished, so there are marks to become stale. The event
    // loop is not run here again before the timing starts.
    view.applyChange({{{middle, 0}, QStringLiteral(" ")}}, EditKind::typing, {middle + 1, 0});
    std::optional<TextRange> found;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = proofreader.next(middle));
    // -1 means no issue was found, since 0 is a valid location.
    state.counters["found"] = found ? double(found->location) : -1;
    UserDefaults::setStorageDirectory(QString());
}

// Real time is used because the worker's share would be missing from this thread's CPU time.
BENCHMARK_CAPTURE(BM_SpellingFullCheck, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK_CAPTURE(BM_SpellingFullCheck, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(BM_ProofreaderNextStale, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
