#include "Corpus.h"

#include "document/screenplay/Screenplay.h"
#include "editor/completion/ScreenplayCompletion.h"

#include <benchmark/benchmark.h>

namespace {

// A 120-page script with the writer halfway through typing a cue in its middle: the cue of the
// middle is cut to its first two letters and the caret stands after them.
struct TypedCue {
    QString text;
    qsizetype caret = 0;

    TypedCue()
    {
        text = bw::bench::corpus(QStringLiteral("fountain"), QStringLiteral("120"));
        const bw::Screenplay screenplay = bw::Screenplay::parse(text);
        for (size_t i = screenplay.elements.size() / 2; i < screenplay.elements.size(); ++i) {
            const bw::Screenplay::Element& element = screenplay.elements[i];
            if (element.kind == bw::Screenplay::Element::Kind::character && element.marks.empty()) {
                text.remove(element.range.location + 2, element.range.length - 2);
                caret = element.range.location + 2;
                return;
            }
        }
    }
};

} // namespace

// The offer at the end of a cue line with the editor's parsed script: what each keystroke costs.
static void BM_ScreenplayCompletionOffer(benchmark::State& state)
{
    const TypedCue cue;
    const bw::Screenplay screenplay = bw::Screenplay::parse(cue.text);
    if (!bw::ScreenplayCompletion::offer(cue.text, cue.caret, &screenplay))
        state.SkipWithError("no offer at the cue");
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::ScreenplayCompletion::offer(cue.text, cue.caret, &screenplay));
}
BENCHMARK(BM_ScreenplayCompletionOffer)->Unit(benchmark::kMillisecond);

// The same offer parsing the whole script again, as it would without the editor's parse.
static void BM_ScreenplayCompletionOfferReparsing(benchmark::State& state)
{
    const TypedCue cue;
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::ScreenplayCompletion::offer(cue.text, cue.caret));
}
BENCHMARK(BM_ScreenplayCompletionOfferReparsing)->Unit(benchmark::kMillisecond);
