/*
 * Times wiki link handling: finding links in the 1 MB corpus, rewriting them for export, and
 * completing a half-typed link against a folder of generated notes. The first two share one text,
 * while the third builds its own folder before timing.
 */
#include "Corpus.h"

#include "document/WikiLinks.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString& document1m()
{
    // Built on the first call and kept, so the returned reference stays valid and later callers
    // pay nothing.
    static const QString text = bw::bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    return text;
}

// Every link of the whole text, as the styler finds them block by block.
void BM_WikiLinksFind1M(benchmark::State& state)
{
    const QString& text = document1m();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::WikiLinks::links(text, {0, text.size()}, {}));
    // QString holds UTF-16, two bytes a unit: 1,000,000 units count as 2,000,000 bytes.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_WikiLinksFind1M)->Unit(benchmark::kMillisecond);

// The export rewrite of the whole text.
void BM_WikiLinksExport1M(benchmark::State& state)
{
    const QString& text = document1m();
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::WikiLinks::markdownLinks(text, {}));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_WikiLinksExport1M)->Unit(benchmark::kMillisecond);

// One keystroke of completion in a folder of 1,000 documents whose listing is cached.
void BM_WikiLinkCompletionKeystroke(benchmark::State& state)
{
    QTemporaryDir folder;
    for (int i = 0; i < 1000; ++i) {
        QFile file(folder.filePath(QStringLiteral("Note %1.md").arg(i)));
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot make the folder");
    }
    const QUrl document = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Note 0.md")));
    // Of the names Note 0 to Note 999, 111 begin with Note 1: 1, 10 to 19 and 100 to 199.
    const QString line = QStringLiteral("See [[Note 1");
    // Lists the folder once untimed, so the first iteration does not pay for it.
    bw::WikiLinks::names(document, {});
    for (auto _ : state) {
        const std::optional<bw::TextRange> typed = bw::WikiLinks::partial(line, line.size());
        const QStringList names = bw::WikiLinks::names(document, {});
        benchmark::DoNotOptimize(bw::WikiLinks::matching(line.mid(typed->location, typed->length), names));
    }
}
BENCHMARK(BM_WikiLinkCompletionKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
