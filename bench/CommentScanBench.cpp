/*
 * Measures how the cost of comments grows with their number, once for a full style and once for
 * the finders alone. Both benchmarks take their text from documentWith, which keeps one generated
 * document per comment count, so building it is not part of the timed loops. The counts double
 * from 2,000 to 16,000: linear work shows as a time that doubles with each step.
 */
#include "FullStyle.h"

#include "document/CommentThreads.h"
#include "document/markdown/BlockRange.h"
#include "document/markdown/MarkdownDocument.h"
#include "document/markdown/MarkdownExtensions.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"
#include "text/AttributedText.h"
#include "text/SortedRanges.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

const QString prose[] = {
    QStringLiteral("The ferry left before dawn, and the harbour lights went out one by one behind it."),
    QStringLiteral("She counted the chapters twice and still found one missing from the middle."),
    QStringLiteral("Nobody in the village remembered who had planted the row of walnut trees."),
    QStringLiteral("The letter was short, unsigned, and written in a hand that leaned backwards."),
};

// Paragraphs of prose, each with one hidden comment; every fourth holds a review thread, every
// fifth a bare comment, every third a footnote, every second a code span.
QString commentedDocument(int comments)
{
    // The cycles of 2, 3, 4 and 5 overlap, so paragraphs differ in their mix: number 0 gets every
    // construct, while number 7 gets only its HTML comment between two sentences.
    QString text;
    QString definitions;
    for (int i = 0; i < comments; ++i) {
        const QString n = QString::number(i);
        text += prose[i % 4];
        // The number makes each note's text distinct, and the two hidden forms, percent signs and
        // HTML, take turns.
        text += i % 2 == 0 ? QStringLiteral(" %% note ") + n + QStringLiteral(" %%")
                           : QStringLiteral(" <!-- note ") + n + QStringLiteral(" -->");
        text += u' ' + prose[(i + 1) % 4];
        if (i % 4 == 0)
            text += QStringLiteral(" {==these words==}{>>Ann (2025-01-02 10:00): reply ") + n
                + QStringLiteral("<<}{>>Bo: agreed<<}");
        if (i % 5 == 0)
            text += QStringLiteral(" {>>a bare note<<}");
        if (i % 3 == 0) {
            // The label is the paragraph's number, so each reference has exactly one definition:
            // paragraph 3 refers to [^3].
            text += QStringLiteral(" See[^") + n + QStringLiteral("] and ^[an inline note].");
            definitions += QStringLiteral("[^") + n + QStringLiteral("]: The note for ") + n + QStringLiteral(".\n\n");
        }
        if (i % 2 == 0)
            text += QStringLiteral(" Call `render()` once.");
        text += QStringLiteral("\n\n");
    }
    // The definitions follow all the prose, so a reference can stand far from its note.
    return text + definitions;
}

const QString& documentWith(int comments)
{
    // Kept across calls because the library may run a benchmark function several times while it
    // settles on an iteration count. A std::map leaves its entries in place as it grows, so
    // references returned earlier stay valid.
    static std::map<int, QString> made;
    auto found = made.find(comments);
    if (found == made.end())
        found = made.emplace(comments, commentedDocument(comments)).first;
    return found->second;
}

// A full style of the whole text, as when the document is opened.
void BM_StyleCommentedDocument(benchmark::State& state)
{
    bw::bench::styleWholeText(state, documentWith(int(state.range(0))));
    state.counters["comments"] = double(state.range(0));
}
BENCHMARK(BM_StyleCommentedDocument)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The comment and thread finders alone, block by block as the styler calls them, each block
// avoiding the code ranges a full style records in it.
void BM_FindCommentsAndThreads(benchmark::State& state)
{
    const QString& text = documentWith(int(state.range(0)));
    const bw::MarkdownDocument document(text);
    bw::StylingStores stores;
    bw::MarkdownStyler styler(bw::MarkdownTheme::make(bw::TypeSettings{}, bw::ColorTheme::light()), stores.context());
    bw::AttributedText storage(text);
    // One full style, run before the timing, supplies the code ranges for all iterations.
    const bw::SortedRanges code(styler.applyStyles(storage, document, 0).codeRanges.toVector());
    for (auto _ : state) {
        size_t found = 0;
        for (const bw::BlockRange& block : document.blockRanges()) {
            const bw::TextRange range = block.utf16Range;
            // Both finders get only the code ranges that meet the block, not those of the whole
            // document.
            found += bw::MarkdownExtensions::comments(text, range, code.meeting(range)).size();
            found += bw::CommentThreads::threads(text, range, code.meeting(range)).size();
        }
        // Using the sum keeps the compiler from dropping the searches as work without a result.
        benchmark::DoNotOptimize(found);
    }
    state.counters["comments"] = double(state.range(0));
}
BENCHMARK(BM_FindCommentsAndThreads)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond);

} // namespace
