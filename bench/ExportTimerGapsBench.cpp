#include "Corpus.h"
#include "Percentile.h"

#include "analytics/ProcessFacts.h"
#include "analytics/UsageData.h"
#include "app/documents/AppDocument.h"
#include "app/export/CanvasPaperView.h"
#include "app/export/ExportActions.h"
#include "app/window/DocumentWindow.h"
#include "platform/UserDefaults.h"
#include "rendering/LibavVideoStill.h"
#include "shell/DocumentController.h"
#include "styling/StylingStores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The file exports never autosave, open or close anything.
class IdleDocuments final : public bw::DocumentController {
public:
    QList<QUrl> recentDocumentURLs() const override { return {}; }
    void openDocument(const QUrl&, OpenCompletion completion) override { completion(std::nullopt); }
    void presentError(const bw::FileError&) override {}
    bw::DocumentToken openUntitledDocument(const bw::ContentType&) override { return {}; }
    bw::DocumentToken documentForWindow(bw::WindowToken) const override { return {}; }
    std::optional<WindowFrame> windowForDocument(const QUrl&) const override { return std::nullopt; }
    void setWindowFrame(bw::WindowToken, const QRect&) override {}
    void closeWithoutAsking(bw::WindowToken) override {}
    void autosave(bw::DocumentToken, AutosaveCompletion completion) override { completion(std::nullopt); }
};

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double threadMilliseconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

// Runs the window's events until a quarter second passes with under 5 ms of work on its thread,
// for at most a minute.
void settle()
{
    for (int round = 0; round < 240; ++round) {
        const double before = threadMilliseconds();
        runEventsFor(250);
        if (threadMilliseconds() - before < 5)
            return;
    }
}


// The exported file, which an export with pictures puts in a folder of its own.
qint64 writtenBytes(const QString& folder, const QString& suffix)
{
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        if (file.suffix() == suffix)
            return file.size();
    }
    return 0;
}

// A shown document window with the 1 MB corpus and the export actions the menus use, whose save
// dialog answers a file in a temporary folder at once.
struct ExportingWindow {
    ExportingWindow()
    {
        bw::UserDefaults::setStorageDirectory(folder.filePath(QStringLiteral("settings")));
        bw::UsageData::Environment environment;
        environment.defaults = &bw::UserDefaults::standard();
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
        environment.timeZone = QTimeZone::utc();
        environment.facts = &bw::ProcessFacts::live();
        environment.isApplicationActive = [] { return false; };
        environment.crashReportsDirectory = folder.filePath(QStringLiteral("reports"));
        usage = std::make_unique<bw::UsageData>(environment);

        const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
        document = std::make_unique<bw::AppDocument>(bw::MarkdownFile(bw::MarkdownDocument(text, false)),
            bw::ContentType::markdown, folder.filePath(QStringLiteral("corpus.md")));
        window = std::make_unique<bw::DocumentWindow>(
            *document, bw::DocumentWindow::Services{stores.context(), *usage, nullptr, nullptr, {}});
        window->resize(900, 700);
        window->show();
        actions = new bw::ExportActions(*window, *document,
            bw::ExportActions::Services{
                .documents = documents,
                .count = [](bw::UsageFeature) {},
                .stores = {stores.pictures, stores.media, stores.math, videos},
                .paper = bw::CanvasPaperView::renderer(stores.context(), videos),
                .defaults = bw::UserDefaults::standard(),
                .chooseDestination =
                    [this](QWidget&, const bw::ExportDestination& request, std::function<void(const QString&)> chosen) {
                        chosen(folder.filePath(QStringLiteral("export.") + request.defaultSuffix));
                    },
                .openUrl = [](const QUrl&) {},
            });
        // Opening styles, lays out and counts on its own timers; the export should not meet them.
        settle();
    }

    ~ExportingWindow()
    {
        window.reset();
        document.reset();
        bw::UserDefaults::setStorageDirectory(folder.filePath(QStringLiteral("gone")));
    }

    QTemporaryDir folder;
    IdleDocuments documents;
    bw::StylingStores stores;
    bw::LibavVideoStill videos;
    std::unique_ptr<bw::UsageData> usage;
    std::unique_ptr<bw::AppDocument> document;
    std::unique_ptr<bw::DocumentWindow> window;
    bw::ExportActions* actions = nullptr;
};

// How well the window keeps answering while it exports the 1 MB corpus as the menu item does: a
// 5 ms timer ticks on the window's thread from just before the command until the export reports
// back, and the gaps between its ticks are the counters (largest, 99th percentile and median, in
// ms), beside the longest time the command itself held the window's thread and the most time the
// thread worked within one gap: on a loaded machine a gap may be a wait for a processor instead.
void BM_ExportTimerGaps(benchmark::State& state, void (bw::ExportActions::*command)(), const QString& suffix)
{
    ExportingWindow exporting;
    std::vector<double> allGaps;
    double largest = 0;
    double longestWork = 0;
    double longestCommand = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        std::vector<qint64> ticks;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        // The window thread's own time at each tick tells its work from a wait for a processor.
        std::vector<double> worked;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ticks.push_back(clock.nsecsElapsed());
            worked.push_back(threadMilliseconds());
        });
        bool finished = false;
        const QMetaObject::Connection reported = QObject::connect(
            exporting.actions, &bw::ExportActions::exportFinished, [&] { finished = true; });

        clock.start();
        ticker.start();
        runEventsFor(20);
        const qint64 chosen = clock.nsecsElapsed();
        (exporting.actions->*command)();
        longestCommand = std::max(longestCommand, double(clock.nsecsElapsed() - chosen) / 1e6);
        while (!finished)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        runEventsFor(10);
        ticker.stop();
        QObject::disconnect(reported);

        for (size_t i = 1; i < ticks.size(); ++i) {
            const double gap = double(ticks[i] - ticks[i - 1]) / 1e6;
            allGaps.push_back(gap);
            largest = std::max(largest, gap);
            longestWork = std::max(longestWork, worked[i] - worked[i - 1]);
        }
    }
    const qint64 written = writtenBytes(exporting.folder.path(), suffix);
    if (written == 0) {
        state.SkipWithError("the export wrote no file");
        return;
    }
    state.counters["file KB"] = double(written) / 1024;
    state.counters["command ms"] = longestCommand;
    state.counters["largest gap ms"] = largest;
    state.counters["most work in a gap ms"] = longestWork;
    state.counters["p99 gap ms"] = bw::bench::percentile(allGaps, 0.99);
    state.counters["median gap ms"] = bw::bench::percentile(allGaps, 0.5);
}
BENCHMARK_CAPTURE(BM_ExportTimerGaps, Word, &bw::ExportActions::exportAsWord, QStringLiteral("docx"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_ExportTimerGaps, Html, &bw::ExportActions::exportAsHTML, QStringLiteral("html"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

} // namespace
