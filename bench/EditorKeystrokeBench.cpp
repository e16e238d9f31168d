#include "BenchEditor.h"
#include "Corpus.h"
#include "Percentile.h"

#include "editor/coordinator/EditorController.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"
#include "text/StepCounts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace {

using namespace bw;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


// Milliseconds of each step of one keystroke, summed over the calls in it.
struct Step {
    std::vector<double> samples;
    double current = 0;
    void add(Clock::time_point start) { current += millisecondsSince(start); }
    void close() { samples.push_back(std::exchange(current, 0)); }
};

struct Steps {
    // update: the whole change, decided, made and presented.
    Step update, map, selection, controller, layout, paint;
};

// How many times each step of the edit cycle ran over some keys, undos or commands; counted only
// in a build configured with BRELLONWICK_STEP_COUNTS.
struct Counted {
    std::map<std::string, int> counts;
    int actions = 0;

    void take()
    {
        for (const auto& [step, count] : StepCounts::take())
            counts[step] += count;
    }
    // Reported per action, as "<per>_<step>".
    void report(benchmark::State& state, const std::string& per) const
    {
        for (const auto& [step, count] : counts)
            state.counters[per + "_" + step] = double(count) / std::max(actions, 1);
    }
};


// Stands between the view and the coordinator and times what each question costs; all else the
// view reports goes to the coordinator untouched.
class TimedClient final : public TextViewClient {
public:
    TimedClient(EditorCoordinator& coordinator, Steps& steps) : m_coordinator(coordinator), m_steps(steps) {}

    ChangeOutcome proposeChange(const ProposedChange& change, EditKind kind) override
    {
        const auto start = Clock::now();
        const ChangeOutcome outcome = m_coordinator.proposeChange(change, kind);
        m_steps.update.add(start);
        return outcome;
    }
    TextRange willChangeSelection(TextRange old, TextRange proposed) override
    {
        const auto start = Clock::now();
        const TextRange chosen = m_coordinator.willChangeSelection(old, proposed);
        m_steps.map.add(start);
        return chosen;
    }
    void didChangeSelection(const EngineUpdate& update) override
    {
        const auto start = Clock::now();
        m_coordinator.didChangeSelection(update);
        m_steps.selection.add(start);
    }
    bool doCommand(EditCommand command) override { return m_coordinator.doCommand(command); }
    void columnWidthDidChange() override { m_coordinator.columnWidthDidChange(); }
    void didLayOut() override { m_coordinator.didLayOut(); }
    void checkboxClicked(qsizetype location) override { m_coordinator.checkboxClicked(location); }
    void calloutFoldClicked(qsizetype location) override { m_coordinator.calloutFoldClicked(location); }
    bool linkClicked(const QString& link, qsizetype index) override { return m_coordinator.linkClicked(link, index); }
    void openLink(const QString& link) override { m_coordinator.openLink(link); }
    LinkMenuHandling* linkMenu() override { return m_coordinator.linkMenu(); }
    void addContextMenuItems(QMenu& menu, qsizetype index) override { m_coordinator.addContextMenuItems(menu, index); }
    std::optional<QRectF> outlineButtonZone() const override { return m_coordinator.outlineButtonZone(); }
    qreal topContentInset() const override { return m_coordinator.topContentInset(); }
    std::optional<QVariantMap> mediaForCopy(const QString& copied) override
    {
        return m_coordinator.mediaForCopy(copied);
    }
    bool pasteWithMedia(const QString& pasted, const QVariantMap& payload) override
    {
        return m_coordinator.pasteWithMedia(pasted, payload);
    }
    bool insertImage(const QByteArray& data, const QString& ext, const QString& base,
        std::optional<qsizetype> location, std::optional<QUrl> source) override
    {
        return m_coordinator.insertImage(data, ext, base, location, source);
    }
    std::optional<ProofreadingIssue> nextProofreadingIssue(qsizetype after) override
    {
        return m_coordinator.nextProofreadingIssue(after);
    }
    void proofreadingStepped() override { m_coordinator.proofreadingStepped(); }
    void showSpellingWord(const QString& word) override { m_coordinator.showSpellingWord(word); }
    std::vector<TextRange> codeRangesIn(const QString& text) const override
    {
        return m_coordinator.codeRangesIn(text);
    }

private:
    EditorCoordinator& m_coordinator;
    Steps& m_steps;
};

// Notes when the viewport paints; the paint has ended once the event loop returns.
class PaintWatch final : public QObject {
public:
    bool painted = false;
    Clock::time_point started;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            started = Clock::now();
        }
        return false;
    }
};

void paintAfter(const PaintWatch& watch)
{
    while (!watch.painted)
        QCoreApplication::processEvents();
}

// The end of the first line of the first fenced code block past the middle.
qsizetype codeTypingPoint(const QString& text)
{
    // An opening fence starts a block; a closing one ends its last line.
    const qsizetype fence = text.indexOf(QStringLiteral("\n\n```"), text.size() / 2);
    if (fence < 0)
        return bench::typingPointPastMiddle(text);
    const qsizetype firstLine = text.indexOf(u'\n', fence + 2) + 1;
    return text.indexOf(u'\n', firstLine);
}

// Inside the paragraph before a list and tables in the 4 MB corpus, where a key restyles a wide
// table two blocks on.
qsizetype beforeListAndTables(const QString& text)
{
    const qsizetype found = text.indexOf(QStringLiteral("Here most the do go great also over out make then"));
    return found < 0 ? bench::typingPointPastMiddle(text) : found + 5;
}

// The real editor on the offscreen platform, from the key event to the end of the viewport's
// paint; words typed with a backspace now and then at the point.
void typeIntoEditor(benchmark::State& state, const QString& text, qsizetype point, bool screenplay)
{
    Steps steps;
    const auto opening = Clock::now();
    bench::BenchEditor bench(text, screenplay);
    MarkdownEditorView& editor = *bench.editor;
    MarkdownTextView& view = editor.textView();
    TimedClient timed(editor.coordinator(), steps);
    view.setClient(&timed);
    view.setFocus();
    view.setSelectedRange({point, 0});
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    while (!watch.painted)
        QCoreApplication::processEvents();
    // The open: until the first paint, and until the idle slices have styled the whole text.
    state.counters["open_ms"] = millisecondsSince(opening);
    while (!editor.coordinator().engine().isFullyStyled())
        QCoreApplication::processEvents();
    state.counters["styled_ms"] = millisecondsSince(opening);
    steps = {};
    StepCounts::take();
    Counted perKey;

    const QString typing = QStringLiteral("quick brown fox ");
    std::vector<double> total;
    qsizetype next = 0;
    for (auto _ : state) {
        watch.painted = false;
        const auto start = Clock::now();
        if (next % 7 == 6)
            QTest::keyClick(&view, Qt::Key_Backspace);
        else
            QTest::keyClick(&view, typing.at(next % typing.size()).toLatin1());
        perKey.take();
        // The edit cycle refreshed the controller already; this times one refresh on its own.
        const auto refreshing = Clock::now();
        bench.controller.refresh();
        steps.controller.add(refreshing);
        // That refresh is the benchmark's, not a step of the key.
        StepCounts::take();
        const auto laying = Clock::now();
        benchmark::DoNotOptimize(view.caretViewportRect());
        steps.layout.add(laying);
        paintAfter(watch);
        perKey.take();
        steps.paint.add(watch.started);
        total.push_back(millisecondsSince(start));
        for (Step* step : {&steps.update, &steps.map, &steps.selection, &steps.controller,
                 &steps.layout, &steps.paint})
            step->close();
        ++next;
        ++perKey.actions;
    }
    perKey.report(state, "key");

    // Untimed: the steps an undo and a menu command run, each to the end of its paint.
    Counted perUndo;
    for (; perUndo.actions < 10 && view.canUndo(); ++perUndo.actions) {
        watch.painted = false;
        view.undo();
        paintAfter(watch);
        perUndo.take();
    }
    perUndo.report(state, "undo");
    Counted perCommand;
    for (; perCommand.actions < 10; ++perCommand.actions) {
        watch.painted = false;
        bench.controller.setBlockStyle(
            perCommand.actions % 2 ? MarkdownCommands::BlockStyle::body : MarkdownCommands::BlockStyle::quote);
        paintAfter(watch);
        perCommand.take();
    }
    perCommand.report(state, "command");
    state.counters["median_ms"] = bench::percentile(total, 0.5);
    state.counters["p99_ms"] = bench::percentile(total, 0.99);
    state.counters["max_ms"] = bench::percentile(total, 1);
    state.counters["update_ms"] = bench::percentile(steps.update.samples, 0.5);
    state.counters["map_ms"] = bench::percentile(steps.map.samples, 0.5);
    state.counters["select_restyle_ms"] = bench::percentile(steps.selection.samples, 0.5);
    state.counters["controller_ms"] = bench::percentile(steps.controller.samples, 0.5);
    state.counters["layout_ms"] = bench::percentile(steps.layout.samples, 0.5);
    state.counters["paint_ms"] = bench::percentile(steps.paint.samples, 0.5);
    view.setClient(&editor.coordinator());
}

// Into a paragraph in the middle, or where pointOf places them. A screenplay's size is its page
// count.
void BM_EditorKeystroke(benchmark::State& state, const char* size,
    qsizetype (*pointOf)(const QString&) = bench::typingPointPastMiddle, bool screenplay = false)
{
    const QString text = bench::corpus(
        screenplay ? QStringLiteral("fountain") : QStringLiteral("markdown"), QString::fromLatin1(size));
    typeIntoEditor(state, text, pointOf(text), screenplay);
}

// Near the start of a paragraph of some 840 characters, many lines long, set in the middle of the
// corpus, as a writer of long paragraphs types.
void BM_EditorKeystrokeInALongParagraph(benchmark::State& state)
{
    QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("100k"));
    QString paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += QStringLiteral("She wrote on through the *long* evening, one letter after another, ");
    const qsizetype between = text.indexOf(QStringLiteral("\n\n"), text.size() / 2) + 2;
    text.insert(between, paragraph.trimmed() + QStringLiteral("\n\n"));
    typeIntoEditor(state, text, between + 80, false);
}
BENCHMARK_CAPTURE(BM_EditorKeystroke, 10k, "10k")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, 4m_before_list_and_tables, "4m", beforeListAndTables)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, 1m_code, "1m", codeTypingPoint)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK(BM_EditorKeystrokeInALongParagraph)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, screenplay120, "120", bench::typingPointPastMiddle, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_EditorKeystroke, screenplay1000, "1000", bench::typingPointPastMiddle, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The whole 4 MB text pasted at its end in the real editor on the offscreen platform, from Ctrl+V to
// the end of the paint that follows; the paste is undone, untimed, before the next one.
void BM_EditorPasteWholeText(benchmark::State& state)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QStringLiteral("4m"));
    bench::BenchEditor bench(text);
    MarkdownEditorView& editor = *bench.editor;
    MarkdownTextView& view = editor.textView();
    view.setFocus();
    view.setSelectedRange({text.size(), 0});
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    paintAfter(watch);
    QGuiApplication::clipboard()->setText(text);
    std::vector<double> pastes;
    for (auto _ : state) {
        watch.painted = false;
        const auto start = Clock::now();
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        paintAfter(watch);
        pastes.push_back(millisecondsSince(start));
        state.PauseTiming();
        watch.painted = false;
        view.undo();
        paintAfter(watch);
        state.ResumeTiming();
    }
    // The first paste finds the text's and the layout's room as the open left them, as a writer's does.
    state.counters["first_ms"] = pastes.front();
    state.counters["median_ms"] = bench::percentile(pastes, 0.5);
}
BENCHMARK(BM_EditorPasteWholeText)->Unit(benchmark::kMillisecond)->Iterations(5);

// A theme change on the 1 MB document in the real editor on the offscreen platform, until the
// full restyle it starts has ended and the text is laid out again. A 1 ms timer ticks throughout:
// each gap between two ticks is how long the event loop was kept from its events, so the longest
// gap is the longest slice. The gaps include the change itself (the screen restyled at once),
// every idle slice of styling and of layout, and the paints that follow them.
void BM_ThemeChangeSlice(benchmark::State& state)
{
    bench::BenchEditor bench(bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m")));
    MarkdownEditorView& editor = *bench.editor;
    EditorInputs inputs = editor.inputs();
    const MarkdownTheme themes[] = {MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light()),
        MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark())};
    DocumentEngine& engine = editor.coordinator().engine();
    const auto settled = [&] { return engine.isFullyStyled() && engine.layout().isFullyLaidOut(); };
    while (!settled())
        QCoreApplication::processEvents();

    std::vector<double> gaps;
    std::vector<double> longest;
    Clock::time_point tick;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        gaps.push_back(millisecondsSince(tick));
        tick = Clock::now();
    });
    size_t turn = 0;
    for (auto _ : state) {
        inputs.theme = themes[++turn % 2];
        const size_t first = gaps.size();
        bool changed = false;
        // Made from the event loop, as the settings window makes it.
        QTimer::singleShot(0, [&] {
            editor.setInputs(inputs);
            changed = true;
        });
        tick = Clock::now();
        ticks.start();
        while (!changed || !settled())
            QCoreApplication::processEvents();
        gaps.push_back(millisecondsSince(tick));
        ticks.stop();
        longest.push_back(*std::max_element(gaps.begin() + qsizetype(first), gaps.end()));
    }
    state.counters["longest_slice_ms"] = bench::percentile(longest, 1);
    state.counters["gap_median_ms"] = bench::percentile(gaps, 0.5);
    state.counters["gap_p99_ms"] = bench::percentile(gaps, 0.99);
    state.counters["gaps_per_pass"] = double(gaps.size()) / double(longest.size());
}
BENCHMARK(BM_ThemeChangeSlice)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace
