#include "Corpus.h"
#include "Percentile.h"

#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "settings/TypeSettings.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingStores.h"
#include "styling/theme/ColorTheme.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace bw;

using Clock = std::chrono::steady_clock;

// Seconds spent in each step of the keystrokes so far.
struct Steps {
    std::vector<double> apply, layout, map;
};

double since(Clock::time_point& start)
{
    const Clock::time_point now = Clock::now();
    return std::chrono::duration<double>(now - std::exchange(start, now)).count();
}

std::shared_ptr<MarkdownStyler> stylerFor(bool screenplay, StylingStores& stores)
{
    MarkdownTheme theme = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
    auto styler = std::make_shared<MarkdownStyler>(screenplay ? theme.forScreenplay() : theme, stores.context());
    styler->dimsUnfocusedBlocks = screenplay;
    styler->columnWidth = 700;
    return styler;
}

// Just inside the phrase when it is given and found; otherwise after the first word of the first
// paragraph (or action line) past the document's middle.
qsizetype typingPoint(const QString& text, const char* phrase)
{
    if (phrase) {
        const qsizetype found = text.indexOf(QString::fromLatin1(phrase));
        if (found >= 0)
            return found + 5;
    }
    return bench::typingPointPastMiddle(text);
}

// One keystroke through the engine: the text changes, the document is updated, the touched blocks
// restyled, the touched paragraphs laid out and the map of hidden markup built.
void keystroke(DocumentEngine& engine, const ProposedChange& change, Steps& steps)
{
    Clock::time_point start = Clock::now();
    engine.apply(change, EditKind::typing);
    steps.apply.push_back(since(start));
    // The editor lays out what it shows: here the caret's paragraph, which the keystroke touched.
    benchmark::DoNotOptimize(engine.layout().caretRect(change.selection.location));
    steps.layout.push_back(since(start));
    benchmark::DoNotOptimize(engine.hiddenMarkdown().runs.size());
    steps.map.push_back(since(start));
}

// Ten link reference definitions, as a writer lists the sources of a long text at its end.
QString referenceDefinitions()
{
    QString definitions = QStringLiteral("\n");
    for (int i = 0; i < 10; ++i)
        definitions += QStringLiteral("[source %1]: https://example.com/sources/%1 \"Source %1\"\n").arg(i);
    return definitions;
}

// Types words with a backspace now and then at the caret; each iteration is one keystroke.
// Reports the median and the 99th percentile of one keystroke.
void typeInto(benchmark::State& state, const QString& text, bool screenplay, qsizetype caret)
{
    StylingStores stores;
    DocumentEngine engine(text, screenplay, stylerFor(screenplay, stores), TextRange{caret, 0});
    engine.layout().setContainerWidth(700);
    engine.layout().caretRect(caret);
    const QString typing = QStringLiteral("quick *brown* fox ");
    std::vector<double> seconds;
    Steps steps;
    qsizetype next = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        if (next % 7 == 6) {
            keystroke(engine, ProposedChange::replacing({caret - 1, 1}, QString(), caret - 1), steps);
            --caret;
        } else {
            keystroke(
                engine, ProposedChange::replacing({caret, 0}, typing.mid(next % typing.size(), 1), caret + 1), steps);
            ++caret;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        ++next;
    }
    state.counters["median_ms"] = bench::percentile(seconds, 0.5) * 1e3;
    state.counters["p99_ms"] = bench::percentile(seconds, 0.99) * 1e3;
    state.counters["max_ms"] = bench::percentile(seconds, 1) * 1e3;
    state.counters["apply_median_ms"] = bench::percentile(steps.apply, 0.5) * 1e3;
    state.counters["layout_median_ms"] = bench::percentile(steps.layout, 0.5) * 1e3;
    state.counters["map_median_ms"] = bench::percentile(steps.map, 0.5) * 1e3;
}

// Types into a paragraph in the middle of the corpus.
void BM_Keystroke(benchmark::State& state, const char* kind, const char* size, bool withDefinitions = false,
    const char* phrase = nullptr)
{
    QString text = bench::corpus(QString::fromLatin1(kind), QString::fromLatin1(size));
    if (withDefinitions)
        text += referenceDefinitions();
    typeInto(state, text, QLatin1String(kind) == QLatin1String("fountain"), typingPoint(text, phrase));
}

// Types into one and the same paragraph, with the same blocks around it as far as a key restyles,
// set between two blocks in the middle of each corpus, so that only the document's size differs
// from one size to the next.
void BM_KeystrokeInOneParagraph(benchmark::State& state, const char* size)
{
    const QString before
        = QStringLiteral("# Letters\n\nThe letters came on Tuesdays, *always* in the same blue envelopes.\n\n");
    const QString paragraph = QStringLiteral(
        "Over the *long* evening she wrote to **every one of them**, a [letter](https://example.com/letters) "
        "at a time, and kept the `drafts` in a box under the stairs until the spring came back again.\n\n");
    const QString after = QStringLiteral(
        "Nobody asked where the box had gone, and she ~~never~~ said.\n\nThe spring was late that year.\n\n");
    QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    const qsizetype between = text.indexOf(QStringLiteral("\n\n"), text.size() / 2) + 2;
    text.insert(between, before + paragraph + after);
    typeInto(state, text, false, between + before.size() + paragraph.indexOf(u',') + 2);
}

// The paragraph after a table of thousands of rows, as after a data appendix: every key once
// parsed the whole table again with the paragraph.
void BM_KeystrokeAfterALongTable(benchmark::State& state)
{
    QString text = QStringLiteral("# Data\n\n| Name | Year | Note |\n|---|---|---|\n");
    for (int row = 0; row < int(state.range(0)); ++row)
        text += QStringLiteral("| item %1 | %2 | ok |\n").arg(row).arg(1900 + row % 100);
    text += QStringLiteral("\nAfter the table the writer goes on.\n");
    typeInto(state, text, false, text.indexOf(QStringLiteral("the writer")));
}
BENCHMARK(BM_KeystrokeAfterALongTable)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(300);

// An item in the middle of a list of thousands, as in a long outline or a reading list.
void BM_KeystrokeInALongList(benchmark::State& state)
{
    QString text = QStringLiteral("# Reading\n\n");
    for (int item = 0; item < int(state.range(0)); ++item)
        text += QStringLiteral("- book %1, read in %2 and noted\n").arg(item).arg(1900 + item % 100);
    text += QStringLiteral("\nAfter the list the writer goes on.\n");
    typeInto(state, text, false, text.indexOf(QStringLiteral("read in"), text.size() / 2) + 5);
}
BENCHMARK(BM_KeystrokeInALongList)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(300);

// A cell in the middle of a table of thousands of rows, as in a data appendix.
void BM_KeystrokeInALongTable(benchmark::State& state)
{
    QString text = QStringLiteral("# Data\n\n| Name | Year | Note |\n|---|---|---|\n");
    for (int row = 0; row < int(state.range(0)); ++row)
        text += QStringLiteral("| item %1 | %2 | noted here |\n").arg(row).arg(1900 + row % 100);
    text += QStringLiteral("\nAfter the table the writer goes on.\n");
    typeInto(state, text, false, text.indexOf(QStringLiteral("noted here"), text.size() / 2) + 5);
}
BENCHMARK(BM_KeystrokeInALongTable)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(100);

// The prose lines of a corpus joined by single line breaks, as a novel pasted from plain text
// arrives: Markdown reads the whole text as one paragraph. Types between two plain words of a
// line past its middle, or at the end, where a writer goes on writing.
void BM_KeystrokeInLinesOfOneParagraph(benchmark::State& state, const char* size, bool atEnd)
{
    static const QRegularExpression prose(QStringLiteral("^[A-Z][a-z].*$"), QRegularExpression::MultilineOption);
    QStringList lines;
    for (const QRegularExpressionMatch& line :
        prose.globalMatch(bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size))))
        lines.push_back(line.captured());
    const QString text = lines.join(u'\n');
    static const QRegularExpression plainWords(QStringLiteral("\\n[A-Z][a-z]+ [a-z]+ [a-z]+ "));
    const qsizetype line = plainWords.match(text, text.size() / 2).capturedStart() + 1;
    typeInto(state, text, false, atEnd ? text.size() : text.indexOf(u' ', line) + 1);
}

// The caret jumps between the first and the last paragraph (Ctrl+Home, Ctrl+End): the blocks it
// left and entered are restyled, one at each end of the document.
void BM_CaretJump(benchmark::State& state, const char* size)
{
    const QString text = bench::corpus(QStringLiteral("markdown"), QString::fromLatin1(size));
    StylingStores stores;
    DocumentEngine engine(text, false, stylerFor(false, stores), TextRange{0, 0});
    bool atEnd = false;
    for (auto _ : state) {
        atEnd = !atEnd;
        benchmark::DoNotOptimize(engine.select(TextRange{atEnd ? text.size() : 0, 0}).restyled.size());
    }
}
BENCHMARK_CAPTURE(BM_CaretJump, 1m, "1m")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaretJump, 4m, "4m")->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_Keystroke, 10k, "markdown", "10k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 100k, "markdown", "100k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 1m, "markdown", "1m")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 2m, "markdown", "2m")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, 4m, "markdown", "4m")->Unit(benchmark::kMillisecond)->Iterations(1000);
// A paragraph followed by a list, tables, quotes and code one after another, where an update once
// reparsed most of the document.
BENCHMARK_CAPTURE(BM_Keystroke, 4m_before_list_and_tables, "markdown", "4m", false,
    "Here most the do go great also over out make then")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
// The front matter's title, which once made every key parse the whole document again.
BENCHMARK_CAPTURE(BM_Keystroke, 4m_front_matter, "markdown", "4m", false, "title: Benchmark corpus")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
// Between the "[" and the "^" of a footnote in words, where every key once parsed and styled the
// whole document again for what looked like a link reference definition.
BENCHMARK_CAPTURE(BM_Keystroke, 1m_footnote_label, "markdown", "1m", false, "t.\n\n[^19]: Our *last*")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_Keystroke, 1m_definitions, "markdown", "1m", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
// In the address of a definition at the end: every key changes where its label links.
BENCHMARK_CAPTURE(BM_Keystroke, 1m_definition_address, "markdown", "1m", true, "example.com/sources/3")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_KeystrokeInOneParagraph, 100k, "100k")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_KeystrokeInOneParagraph, 1m, "1m")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_KeystrokeInOneParagraph, 4m, "4m")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_KeystrokeInLinesOfOneParagraph, 100k, "100k", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_KeystrokeInLinesOfOneParagraph, 1m, "1m", false)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK_CAPTURE(BM_KeystrokeInLinesOfOneParagraph, 1m_at_end, "1m", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK_CAPTURE(BM_Keystroke, screenplay30, "fountain", "30")->Unit(benchmark::kMillisecond)->Iterations(1000);
BENCHMARK_CAPTURE(BM_Keystroke, screenplay120, "fountain", "120")->Unit(benchmark::kMillisecond)->Iterations(1000);
// Beside a boneyard and inside one, where every key once parsed and styled the whole script.
BENCHMARK_CAPTURE(
    BM_Keystroke, screenplay120_beside_boneyard, "fountain", "120", false, "Day when come new an about been men")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK_CAPTURE(BM_Keystroke, screenplay120_in_boneyard, "fountain", "120", false, "great long no know way while")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

} // namespace
