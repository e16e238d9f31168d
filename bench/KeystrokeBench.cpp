#include "Corpus.h"

#include "document/MarkdownDocument.h"
#include "platform/AttributedText.h"
#include "platform/TextLayout.h"
#include "styling/ColorTheme.h"
#include "styling/HiddenMarkdown.h"
#include "styling/IncrementalStyler.h"
#include "styling/MarkdownStyler.h"
#include "styling/TypeSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace bw;

using Clock = std::chrono::steady_clock;

// Seconds spent in each step of the keystrokes so far.
struct Steps {
    std::vector<double> update, restyle, layout, map;
};

double since(Clock::time_point& start)
{
    const Clock::time_point now = Clock::now();
    return std::chrono::duration<double>(now - std::exchange(start, now)).count();
}

// One editor window's state after opening a document: styled whole and laid out.
struct Window {
    std::shared_ptr<MarkdownStyler> styler;
    IncrementalStyler incremental;
    MarkdownDocument document;
    AttributedText storage;
    TextLayout layout;

    Window(const QString& text, qsizetype caret)
        : styler(std::make_shared<MarkdownStyler>(MarkdownTheme::make(TypeSettings{}, ColorTheme::light())))
        , incremental(styler)
        , document(text)
        , storage(text)
        , layout(&storage)
    {
        layout.setContainerWidth(700);
        layout.setDefaultFont(styler->theme.bodyFont);
        incremental.restyle(storage, document, caret);
        layout.setGlyphSubstitutions(&incremental.result.glyphSubstitutions);
        layout.ensureLayout();
    }

    // The whole edit cycle of one keystroke: the text changes, the document is updated, the
    // touched blocks are restyled, the touched paragraphs laid out and the hidden-markup map rebuilt.
    qsizetype keystroke(TextRange range, const QString& typed, Steps& steps)
    {
        Clock::time_point start = Clock::now();
        storage.replaceCharacters(range, typed);
        document = document.updated(storage.string());
        steps.update.push_back(since(start));
        const qsizetype caret = range.location + typed.size();
        const StylingResult& result = incremental.restyle(storage, document, caret);
        steps.restyle.push_back(since(start));
        for (const TextRange scope : incremental.lastRestyledRanges)
            layout.invalidate(scope);
        layout.ensureLayout();
        steps.layout.push_back(since(start));
        const HiddenMarkdown map(result, storage.string());
        benchmark::DoNotOptimize(map.runs.data());
        steps.map.push_back(since(start));
        return caret;
    }
};

// The middle of the first paragraph past the document's middle, where the caret was put on opening.
qsizetype typingPoint(const MarkdownDocument& document)
{
    const auto& blocks = document.blockRanges();
    for (size_t i = blocks.size() / 2; i < blocks.size(); ++i)
        if (blocks[i].kind == BlockKind::paragraph && blocks[i].utf16Range.length > 40) {
            const qsizetype middle = blocks[i].utf16Range.location + blocks[i].utf16Range.length / 2;
            return document.text().indexOf(u' ', middle) + 1;
        }
    return document.text().size() / 2;
}

// Types words with a backspace now and then into a paragraph in the middle of the corpus; each
// iteration is one keystroke. Reports the median and the 99th percentile of one keystroke.
void BM_Keystroke(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    qsizetype caret = typingPoint(MarkdownDocument(text));
    Window window(text, caret);
    const QString typing = QStringLiteral("quick *brown* fox ");
    std::vector<double> seconds;
    Steps steps;
    qsizetype next = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (next % 7 == 6)
            caret = window.keystroke({caret - 1, 1}, QString(), steps);
        else
            caret = window.keystroke({caret, 0}, typing.mid(next % typing.size(), 1), steps);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        ++next;
    }
    const auto percentile = [](std::vector<double> values, double p) {
        std::sort(values.begin(), values.end());
        return values[size_t(p * double(values.size() - 1))] * 1e3;
    };
    state.counters["median_ms"] = percentile(seconds, 0.5);
    state.counters["p99_ms"] = percentile(seconds, 0.99);
    state.counters["max_ms"] = percentile(seconds, 1);
    state.counters["update_median_ms"] = percentile(steps.update, 0.5);
    state.counters["restyle_median_ms"] = percentile(steps.restyle, 0.5);
    state.counters["layout_median_ms"] = percentile(steps.layout, 0.5);
    state.counters["map_median_ms"] = percentile(steps.map, 0.5);
}
BENCHMARK_CAPTURE(BM_Keystroke, 10k, "10k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace
