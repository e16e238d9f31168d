#include "text/AttributedText.h"

#include <QColor>
#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace bw;

constexpr qsizetype kSpacing = 12;

TextAttributes colour(int shade)
{
    TextAttributes a;
    a.foregroundColor = QColor(shade, 0, 0);
    return a;
}

// A text of the given number of runs, every kSpacing characters, in a few colours.
AttributedText textWithRuns(qsizetype runs)
{
    AttributedText text(QString(runs * kSpacing, QLatin1Char('x')), colour(0));
    for (qsizetype run = 1; run < runs; ++run)
        text.setAttributes(colour(int(run % 4)), {run * kSpacing, kSpacing});
    return text;
}

// A styling pass: one short write in every stretch of the text, from its start to its end, each
// splitting a run in three. Linear work shows as a steady rate of writes per second.
void BM_AttributedTextAscendingWrites(benchmark::State& state)
{
    const qsizetype writes = state.range(0);
    const AttributedText original = textWithRuns(writes);
    for (auto _ : state) {
        state.PauseTiming();
        AttributedText text = original;
        state.ResumeTiming();
        for (qsizetype at = 0; at < writes; ++at)
            text.addAttributes(colour(200), {at * kSpacing + 3, 4});
        benchmark::DoNotOptimize(text.revision());
    }
    state.SetItemsProcessed(state.iterations() * writes);
}
BENCHMARK(BM_AttributedTextAscendingWrites)->Arg(16000)->Arg(64000)->Arg(256000)->Unit(benchmark::kMillisecond);

// Writes that jump between the start and the end of a text of 64k runs, at a new place each
// time, each splitting a run in three: the worst order for runs kept where the last write was.
void BM_AttributedTextFarApartSplits(benchmark::State& state)
{
    constexpr qsizetype runs = 64000;
    AttributedText text = textWithRuns(runs);
    qsizetype step = 0;
    for (auto _ : state) {
        const qsizetype offset = step / 2 % (runs / 4);
        const qsizetype run = step % 2 ? runs / 10 + offset : runs * 9 / 10 - offset;
        text.setAttributes(colour(200), {run * kSpacing + 5, 2});
        ++step;
    }
}
BENCHMARK(BM_AttributedTextFarApartSplits)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// Restyling the same few places far apart, the runs keeping their number, as a restyle that
// changes colours only does.
void BM_AttributedTextFarApartRestyles(benchmark::State& state)
{
    constexpr qsizetype runs = 64000;
    AttributedText text = textWithRuns(runs);
    qsizetype step = 0;
    for (auto _ : state) {
        const qsizetype run = step % 2 ? runs / 10 : runs * 9 / 10;
        text.setAttributes(colour(int(step % 7) + 100), {run * kSpacing, kSpacing});
        ++step;
    }
}
BENCHMARK(BM_AttributedTextFarApartRestyles)->Unit(benchmark::kMicrosecond);

// Typing one character at a time in the middle of a text of 64k runs.
void BM_AttributedTextTyping(benchmark::State& state)
{
    constexpr qsizetype runs = 64000;
    AttributedText text = textWithRuns(runs);
    qsizetype at = runs / 2 * kSpacing;
    for (auto _ : state)
        text.replaceCharacters({at++, 0}, QStringLiteral("a"));
}
BENCHMARK(BM_AttributedTextTyping)->Unit(benchmark::kMicrosecond);

// Typing one character in the middle of a long text of one run, with (1) or without (0) a reader
// holding the text's last revision: what the text's own store costs a keystroke.
void BM_AttributedTextTypingIntoLongText(benchmark::State& state)
{
    AttributedText text(QString(state.range(0), u'a'));
    qsizetype at = state.range(0) / 2;
    QString held;
    for (auto _ : state) {
        held = text.string();
        if (!state.range(1))
            held = QString();
        text.replaceCharacters({at++, 0}, QStringLiteral("a"));
    }
}
BENCHMARK(BM_AttributedTextTypingIntoLongText)
    ->ArgsProduct({{100000, 1000000, 4000000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The key typed a quarter of the way into a long text of one run after a save: the key typed while
// the save's snapshot shared the text wrote it anew, and the snapshot has let go since.
void BM_AttributedTextKeyAfterASnapshot(benchmark::State& state)
{
    const QString words(state.range(0), u'a');
    const qsizetype at = state.range(0) / 4;
    std::optional<AttributedText> text;
    for (auto _ : state) {
        state.PauseTiming();
        // The words stand for the snapshot: they hold the string the text starts with.
        text.emplace(words);
        text->replaceCharacters({at, 0}, QStringLiteral("a"));
        state.ResumeTiming();
        text->replaceCharacters({at + 1, 0}, QStringLiteral("a"));
    }
}
BENCHMARK(BM_AttributedTextKeyAfterASnapshot)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMicrosecond);

// A character typed and taken back a twentieth of the way into a long text of one run, nobody
// else holding it: an edit near the start of a long document.
void BM_AttributedTextTypingNearTheStart(benchmark::State& state)
{
    AttributedText text(QString(state.range(0), u'a'));
    const qsizetype at = state.range(0) / 20;
    bool typed = false;
    for (auto _ : state) {
        text.replaceCharacters({at, typed ? 1 : 0}, typed ? QString() : QStringLiteral("a"));
        typed = !typed;
    }
}
BENCHMARK(BM_AttributedTextTypingNearTheStart)->Arg(100000)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMicrosecond);

} // namespace
