#include "Corpus.h"

#include "document/Screenplay.h"
#include "platform/AttributedText.h"
#include "styling/ColorTheme.h"
#include "styling/MarkdownTheme.h"
#include "styling/ScreenplayStyler.h"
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

const bw::MarkdownTheme& screenplayTheme()
{
    static const bw::MarkdownTheme theme
        = bw::MarkdownTheme::make(bw::TypeKeys::screen().defaults, bw::ColorTheme::light()).forScreenplay();
    return theme;
}

bw::StylingResult styleScreenplay(bw::AttributedText& storage, qsizetype cursor)
{
    const bw::ScreenplayStyler::Options options{screenplayTheme(), false, true, std::nullopt};
    return bw::ScreenplayStyler::apply(storage, bw::Screenplay::parse(storage.string()), cursor, options);
}

} // namespace

// Opening a 120-page script: parse it and style it from plain text.
static void BM_ScreenplayParseAndStyle(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    for (auto _ : state) {
        bw::AttributedText storage(text);
        benchmark::DoNotOptimize(styleScreenplay(storage, text.size() / 2));
    }
}
BENCHMARK(BM_ScreenplayParseAndStyle)->Unit(benchmark::kMillisecond);

// Typing in a 120-page script: one line changes in the styled text, then the whole script is
// parsed and restyled, as every edit of a screenplay does.
static void BM_ScreenplayRestyleAfterOneLineEdit(benchmark::State& state)
{
    const QString text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
    bw::AttributedText storage(text);
    styleScreenplay(storage, text.size() / 2);
    const qsizetype lineStart = text.indexOf(QLatin1Char('\n'), text.size() / 2) + 1;
    bool typed = false;
    for (auto _ : state) {
        // Alternately type a word at a line start and take it away again.
        if (typed)
            storage.replaceCharacters({lineStart, 5}, QString());
        else
            storage.replaceCharacters({lineStart, 0}, QStringLiteral("word "));
        typed = !typed;
        benchmark::DoNotOptimize(styleScreenplay(storage, lineStart + 2));
    }
}
BENCHMARK(BM_ScreenplayRestyleAfterOneLineEdit)->Unit(benchmark::kMillisecond);
