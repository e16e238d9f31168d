#include "BenchBinding.h"
#include "Corpus.h"

#include "editor/coordinator/EditorCoordinator.h"
#include "editor/find/FindBar.h"
#include "editor/find/VisibleText.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "settings/TypeKeys.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

using namespace bw;

MarkdownTheme screenTheme()
{
    return MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
}

// The visible text of a fully styled document with the caret at its start, rebuilt from the map of
// hidden markup as the find bar rebuilds it after each change.
void BM_VisibleText(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    StylingStores stores;
    DocumentEngine engine(text, false, std::make_shared<MarkdownStyler>(screenTheme(), stores.context()), TextRange{});
    const HiddenMarkdown& map = engine.hiddenMarkdown();
    VisibleText visible;
    for (auto _ : state) {
        visible.rebuild(map);
        benchmark::DoNotOptimize(visible.string.constData());
    }
    state.counters["hidden_runs"] = double(map.runs.size());
}
BENCHMARK_CAPTURE(BM_VisibleText, 100k, "100k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisibleText, 1m, "1m")->Unit(benchmark::kMillisecond);

// The first visible text after a change, as the find bar meets it: the engine's map of hidden
// markup made from the styling result, then the visible text built in fresh memory.
void BM_VisibleTextFirstBuild(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    StylingStores stores;
    DocumentEngine engine(text, false, std::make_shared<MarkdownStyler>(screenTheme(), stores.context()), TextRange{});
    for (auto _ : state) {
        state.PauseTiming();
        // A caret move restyles two blocks and drops the map, as an edit would.
        engine.select(TextRange{state.iterations() % 2, 0});
        state.ResumeTiming();
        const VisibleText visible(engine.hiddenMarkdown());
        benchmark::DoNotOptimize(visible.pieces.data());
    }
}
BENCHMARK_CAPTURE(BM_VisibleTextFirstBuild, 100k, "100k")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VisibleTextFirstBuild, 1m, "1m")->Unit(benchmark::kMillisecond);

// The real editor, shown, with a corpus of the size open.
struct FindEditor {
    explicit FindEditor(const char* size)
        : binding(bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size)))
        , view(inputs(), stores.context())
    {
        view.resize(900, 700);
        view.show();
    }

    EditorInputs inputs()
    {
        EditorInputs made;
        made.document = &binding;
        made.theme = screenTheme();
        return made;
    }

    StylingStores stores;
    bench::Binding binding;
    MarkdownEditorView view;
};

// Replace All of "the" in the real editor, from the button to the text changed, restyled and the
// visible text rebuilt once. "THE" keeps every match's length; a shorter word moves the text after
// each.
void BM_ReplaceAll(benchmark::State& state, const char* size, const char* replacement)
{
    FindEditor editor(size);
    MarkdownTextView& view = editor.view.textView();
    view.performFindAction(FindAction::showReplaceInterface);
    FindBar& bar = view.findBar();
    bar.findChild<QLineEdit*>(QStringLiteral("replaceField"))->setText(QString::fromLatin1(replacement));
    int changes = 0;
    QObject::connect(&view, &MarkdownTextView::textChanged, [&] { ++changes; });
    double matches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.setSelectedRange({0, 0});
        bar.findChild<QLineEdit*>(QStringLiteral("findField"))->setText(QStringLiteral("the"));
        matches = double(bar.highlights().size());
        changes = 0;
        state.ResumeTiming();
        view.performFindAction(FindAction::replaceAll);
        // The bar finds again once, in the next turn of the event loop.
        QCoreApplication::processEvents();
    }
    state.counters["matches"] = matches;
    state.counters["changes"] = double(changes);
}
BENCHMARK_CAPTURE(BM_ReplaceAll, 1m, "1m", "THE")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReplaceAll, 1m_shorter, "1m", "ye")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ReplaceAll, 4m_shorter, "4m", "ye")->Unit(benchmark::kMillisecond)->Iterations(1);

// Find as you type in the real editor: "t", "th", "the" typed into the find field one letter at a
// time, each letter searched, marked and its first match selected; one letter is one iteration.
void BM_FindAsYouType(benchmark::State& state, const char* size)
{
    FindEditor editor(size);
    MarkdownTextView& view = editor.view.textView();
    view.performFindAction(FindAction::showFindInterface);
    auto* field = view.findBar().findChild<QLineEdit*>(QStringLiteral("findField"));
    const QString needle = QStringLiteral("the");
    qsizetype typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (typed == needle.size()) {
            field->clear();
            typed = 0;
        }
        view.setSelectedRange({0, 0});
        state.ResumeTiming();
        field->setText(needle.left(++typed));
    }
    state.counters["matches_of_the"] = double(view.findBar().highlights().size());
}
BENCHMARK_CAPTURE(BM_FindAsYouType, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_CAPTURE(BM_FindAsYouType, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
