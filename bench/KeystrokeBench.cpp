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

// One editor window's state after opening a document: styled whole and laid out.
struct Window {
    std::shared_ptr<MarkdownStyler> styler;
    IncrementalStyler incremental;
    MarkdownDocument document;
    AttributedText storage;
    TextLayout layout;

    explicit Window(const QString& text)
        : styler(std::make_shared<MarkdownStyler>(MarkdownTheme::make(TypeSettings{}, ColorTheme::light())))
        , incremental(styler)
        , document(text)
        , storage(text)
        , layout(&storage)
    {
        layout.setContainerWidth(700);
        layout.setDefaultFont(styler->theme.bodyFont);
        layout.setGlyphSubstitutions(incremental.restyle(storage, document, 0).glyphSubstitutions);
        layout.ensureLayout();
    }

    // The whole edit cycle of one keystroke: the text changes, the document is updated, the
    // touched blocks are restyled, the touched paragraphs laid out and the hidden-markup map rebuilt.
    qsizetype keystroke(TextRange range, const QString& typed)
    {
        storage.replaceCharacters(range, typed);
        document = document.updated(storage.string());
        const qsizetype caret = range.location + typed.size();
        const StylingResult& result = incremental.restyle(storage, document, caret);
        layout.setGlyphSubstitutions(result.glyphSubstitutions);
        layout.ensureLayout();
        const HiddenMarkdown map(result, storage.string());
        benchmark::DoNotOptimize(map.runs.data());
        return caret;
    }
};

// The middle of the first paragraph past the document's middle.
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
    Window window(bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size)));
    qsizetype caret = typingPoint(window.document);
    const QString typing = QStringLiteral("quick *brown* fox ");
    std::vector<double> seconds;
    seconds.reserve(state.max_iterations);
    qsizetype next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (next % 7 == 6)
            caret = window.keystroke({caret - 1, 1}, QString());
        else
            caret = window.keystroke({caret, 0}, typing.mid(next % typing.size(), 1));
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++next;
    }
    std::sort(seconds.begin(), seconds.end());
    const auto percentile = [&](double p) { return seconds[size_t(p * double(seconds.size() - 1))] * 1e3; };
    state.counters["median_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = seconds.back() * 1e3;
}
BENCHMARK_CAPTURE(BM_Keystroke, 10k, "10k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace
