#include "Corpus.h"

#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "layout/TextNavigation.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/MarkdownTheme.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace bw;

enum class Where { middle, end };

// A shown editor on the 1 MB document with the caret in its middle or near its end, laid out
// around the caret as the editor would be after opening there.
struct Editor {
    StylingStores stores;
    DocumentEngine engine{
        QString(), false, std::make_shared<MarkdownStyler>(MarkdownTheme::current(false), stores.context())};
    MarkdownTextView view{engine};

    explicit Editor(Where where)
    {
        view.resize(900, 700);
        view.show();
        view.replaceAllText(bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m")));
        const qsizetype length = view.text().size();
        view.setSelectedRange({where == Where::middle ? length / 2 : length - 2000, 0});
        QApplication::processEvents();
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&view, &event);
    }
};

// One key, then its opposite outside the timing, so the caret stays in the same stretch.
void moveAndBack(benchmark::State& state, int key, int back, Qt::KeyboardModifiers modifiers)
{
    Editor editor(Where(state.range(0)));
    for (auto _ : state) {
        editor.press(key, modifiers);
        state.PauseTiming();
        editor.press(back, modifiers);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "middle" : "end");
}

void BM_TextViewLineDown(benchmark::State& state)
{
    moveAndBack(state, Qt::Key_Down, Qt::Key_Up, Qt::NoModifier);
}

void BM_TextViewPageDown(benchmark::State& state)
{
    moveAndBack(state, Qt::Key_PageDown, Qt::Key_PageUp, Qt::NoModifier);
}

void BM_TextViewWordRight(benchmark::State& state)
{
    moveAndBack(state, Qt::Key_Right, Qt::Key_Left, Qt::ControlModifier);
}

// The moves alone, without the selection's restyle around the caret that the view's key runs.
void BM_TextNavigationMoves(benchmark::State& state)
{
    Editor editor(Where(state.range(0)));
    const TextLayout& layout = editor.view.canvas().layout();
    const TextCaret caret = editor.view.caret();
    const qreal x = TextNavigation::caretX(layout, caret);
    const qreal y = TextNavigation::caretRect(layout, caret).center().y();
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextNavigation::lineBelow(layout, caret, x));
        benchmark::DoNotOptimize(TextNavigation::caretAt(layout, QPointF(x, y + 600)));
        benchmark::DoNotOptimize(TextNavigation::nextWord(editor.view.text(), caret.position));
    }
    state.SetLabel(state.range(0) == 0 ? "middle" : "end");
}

BENCHMARK(BM_TextNavigationMoves)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextViewLineDown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextViewPageDown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextViewWordRight)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
