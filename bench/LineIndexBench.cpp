#include "document/markdown/LineIndex.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

using namespace bw;

// One paragraph of twenty thousand units with accented letters on a single line, its columns
// asked for in the order the styler asks: every node's start and end, front to back.
void BM_LineIndexColumnsOfALongAccentedLine(benchmark::State& state)
{
    const QString line = QStringLiteral("caf\u00e9 *na\u00efve* text ").repeated(1000);
    const QByteArray bytes = line.toUtf8();
    for (auto _ : state) {
        // A new index per keystroke, as the engine makes one for every edited text.
        const LineIndex index(line);
        for (int column = 1; column < bytes.size(); column += 7) {
            benchmark::DoNotOptimize(index.offset(1, column));
            benchmark::DoNotOptimize(index.offset(1, column + 5));
        }
    }
}
BENCHMARK(BM_LineIndexColumnsOfALongAccentedLine)->Unit(benchmark::kMillisecond);

} // namespace
