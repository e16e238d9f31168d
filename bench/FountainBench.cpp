#include "Corpus.h"

#include "document/MarkdownDocument.h"
#include "document/Screenplay.h"
#include "platform/AttributedText.h"
#include "styling/ColorTheme.h"
#include "styling/MarkdownStyler.h"
#include "styling/MarkdownTheme.h"
#include "styling/TypeKeys.h"

#include <benchmark/benchmark.h>

// A whole parse of a 120-page script: what every keystroke in a screenplay costs the document model.
static void BM_ScreenplayParse(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::Screenplay::parse(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_ScreenplayParse)->Unit(benchmark::kMillisecond);

namespace {

bw::MarkdownStyler screenplayStyler()
{
    bw::MarkdownStyler styler(
        bw::MarkdownTheme::make(bw::TypeKeys::screen().defaults, bw::ColorTheme::light()).forScreenplay());
    styler.dimsUnfocusedBlocks = true;
    return styler;
}

} // namespace

// Opening a 120-page script: parse it and style it from plain text.
static void BM_ScreenplayParseAndStyle(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    bw::MarkdownStyler styler = screenplayStyler();
    for (auto _ : state) {
        const bw::MarkdownDocument document(text, true);
        bw::AttributedText storage(text);
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, text.size() / 2));
    }
}
BENCHMARK(BM_ScreenplayParseAndStyle)->Unit(benchmark::kMillisecond);

// Typing in a 120-page script: one line changes, and the editor's cycle follows: the document is
// updated (a screenplay is parsed whole) and the whole script is restyled.
static void BM_ScreenplayRestyleAfterOneLineEdit(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    bw::MarkdownStyler styler = screenplayStyler();
    bw::MarkdownDocument document(text, true);
    bw::AttributedText storage(text);
    styler.applyStyles(storage, document, text.size() / 2);
    const qsizetype lineStart = text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1;
    bool typed = false;
    for (auto _ : state) {
        // Alternately type a word at a line start and take it away again.
        if (typed)
            storage.replaceCharacters({lineStart, 5}, QString());
        else
            storage.replaceCharacters({lineStart, 0}, QStringLiteral("word "));
        typed = !typed;
        document = document.updated(storage.string());
        benchmark::DoNotOptimize(styler.applyStyles(storage, document, lineStart + 2));
    }
}
BENCHMARK(BM_ScreenplayRestyleAfterOneLineEdit)->Unit(benchmark::kMillisecond);
