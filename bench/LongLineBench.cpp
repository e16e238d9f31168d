#include "document/Footnotes.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/screenplay/Screenplay.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "styling/theme/MarkdownTheme.h"
#include "text/AttributedText.h"

#include <benchmark/benchmark.h>

// Single lines of 10 KB, 100 KB and 1 MB (in UTF-16 units) made of one repeated piece, each a
// piece that opens a construct and never closes it: the inputs on which a backtracking pattern
// takes quadratic time. Every figure here should grow tenfold from one size to the next.

namespace {

QString longLine(const QString& piece, qsizetype size)
{
    QString line;
    line.reserve(size);
    while (line.size() + piece.size() <= size)
        line += piece;
    return line;
}

void bySize(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(10 * 1024)->Arg(100 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);
}

void parseAndStyle(benchmark::State& state, const QString& text, bool screenplay)
{
    const bw::MarkdownTheme theme = bw::MarkdownTheme::make(bw::TypeSettings{}, bw::ColorTheme::light());
    bw::StylingStores stores;
    bw::MarkdownStyler styler(screenplay
            ? bw::MarkdownTheme::make(bw::TypeKeys::screen().defaults, bw::ColorTheme::light()).forScreenplay()
            : theme,
        stores.context());
    for (auto _ : state) {
        const bw::MarkdownDocument document(text, screenplay);
        bw::AttributedText storage(text);
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, text.size() / 2));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

// The screenplay emphasis, asterisk form: "*a " again and again.
static void BM_LongLineScreenplayAsterisks(benchmark::State& state)
{
    parseAndStyle(state, longLine(QStringLiteral("*a "), state.range(0)), true);
}
BENCHMARK(BM_LongLineScreenplayAsterisks)->Apply(bySize);

// The screenplay emphasis, underscore form.
static void BM_LongLineScreenplayUnderscores(benchmark::State& state)
{
    parseAndStyle(state, longLine(QStringLiteral("_a "), state.range(0)), true);
}
BENCHMARK(BM_LongLineScreenplayUnderscores)->Apply(bySize);

// Screenplay notes that open and never close.
static void BM_LongLineScreenplayNotes(benchmark::State& state)
{
    parseAndStyle(state, longLine(QStringLiteral("[[a "), state.range(0)), true);
}
BENCHMARK(BM_LongLineScreenplayNotes)->Apply(bySize);

// A forced scene heading that runs on in spaces, where the scene number is looked for.
static void BM_LongLineSceneHeadingSpaces(benchmark::State& state)
{
    parseAndStyle(state, QStringLiteral(".X") + longLine(QStringLiteral(" "), state.range(0) - 3) + u'x', true);
}
BENCHMARK(BM_LongLineSceneHeadingSpaces)->Apply(bySize);

// Screenplay links whose address runs on.
static void BM_LongLineScreenplayLinks(benchmark::State& state)
{
    parseAndStyle(state, longLine(QStringLiteral("[a](b"), state.range(0)), true);
}
BENCHMARK(BM_LongLineScreenplayLinks)->Apply(bySize);

// A Markdown line of "[": the reference-definition test runs on every full parse.
static void BM_LongLineMarkdownBrackets(benchmark::State& state)
{
    parseAndStyle(state, longLine(QStringLiteral("["), state.range(0)), false);
}
BENCHMARK(BM_LongLineMarkdownBrackets)->Apply(bySize);

// Footnote openers that never close, "[^" (label) or "^[" (inline note) by the second argument.
static void BM_LongLineMarkdownFootnoteOpeners(benchmark::State& state)
{
    parseAndStyle(state, longLine(QString::fromUtf8(state.range(1) ? "^[" : "[^"), state.range(0)), false);
}
BENCHMARK(BM_LongLineMarkdownFootnoteOpeners)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Inline pictures that open and never close: "![" (alt text) or "![a](b" (destination) by the
// second argument.
static void BM_LongLineMarkdownPictureOpeners(benchmark::State& state)
{
    parseAndStyle(state, longLine(QString::fromUtf8(state.range(1) ? "![a](b" : "!["), state.range(0)), false);
}
BENCHMARK(BM_LongLineMarkdownPictureOpeners)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The scans alone, without the parser and the styler around them.
static void BM_LongLineEmphasisScan(benchmark::State& state)
{
    const QString text = longLine(QStringLiteral("*a "), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::Screenplay::emphases(text, {0, text.size()}));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LongLineEmphasisScan)->Apply(bySize);

static void BM_LongLineFootnoteScan(benchmark::State& state)
{
    const QString text = longLine(QString::fromUtf8(state.range(1) ? "^[" : "[^"), state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::MarkdownExtensions::footnotes(text, {0, text.size()}, {}));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_LongLineFootnoteScan)
    ->ArgsProduct({{10 * 1024, 100 * 1024, 1024 * 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
