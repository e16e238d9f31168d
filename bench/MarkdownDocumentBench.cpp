#include "Corpus.h"

#include "commands/DocumentOutline.h"
#include "document/markdown/MarkdownDocument.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// A position inside a paragraph near the middle of the text: a few letters into the first line
// after a blank line that starts with a letter.
qsizetype paragraphPositionNearMiddle(const QString& text)
{
    qsizetype from = text.size() / 2;
    while (true) {
        const qsizetype blank = text.indexOf(QStringLiteral("\n\n"), from);
        if (blank < 0)
            return text.size() / 2;
        const qsizetype line = blank + 2;
        if (line + 10 < text.size() && text[line].isLetter() && text.indexOf(QLatin1Char('\n'), line) > line + 10)
            return line + 5;
        from = line;
    }
}

} // namespace

// One character typed and then deleted in the middle of a 1 MB document, each step an update
// from the document before it, line index included. Reports the median and 99th percentile.
static void BM_MarkdownDocumentOneCharacterEdit(benchmark::State& state)
{
    const QString original = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const qsizetype position = paragraphPositionNearMiddle(original);
    const QString typed = QString(original).insert(position, QLatin1Char('x'));
    bw::MarkdownDocument document(original);
    std::vector<double> milliseconds;
    bool insert = true;
    for (auto _ : state) {
        const QString& next = insert ? typed : original;
        const bw::TextChange change{{position, insert ? 1 : 0}, insert ? 0 : 1, 0, true};
        const auto start = std::chrono::steady_clock::now();
        document = document.updated(next, change);
        const auto end = std::chrono::steady_clock::now();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        insert = !insert;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p99_ms"] = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 99 / 100)];
}
BENCHMARK(BM_MarkdownDocumentOneCharacterEdit)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Whether a 4 MB document written without headings has any, as the outline button asks after
// every keystroke.
static void BM_HasHeadingsInALongTextWithoutAny(benchmark::State& state)
{
    QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("4m"));
    const auto lines = QRegularExpression::MultilineOption;
    text.replace(QRegularExpression(QStringLiteral("^#+ "), lines), QString());
    text.replace(QRegularExpression(QStringLiteral("^=+$"), lines), QStringLiteral("\n"));
    const bw::MarkdownDocument document(text);
    if (bw::DocumentOutline::hasHeadings(document))
        state.SkipWithError("the text still has a heading");
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::DocumentOutline::hasHeadings(document));
}
BENCHMARK(BM_HasHeadingsInALongTextWithoutAny)->Unit(benchmark::kMicrosecond);
