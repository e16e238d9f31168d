#include "styling/CodeHighlighter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 4000 characters that keep the guessing patterns busy without letting them match: long lines
// of keywords that open the select, guard, def and import patterns but never close them.
QString worstCaseSample(int variant)
{
    const QString tail = QStringLiteral(" guard SELECT x");
    QString line = QStringLiteral("import def f(");
    while (line.size() < 380)
        line += tail;
    QString sample = QString::number(variant) + u'\n';
    while (sample.size() < 4000)
        sample += line + u'\n';
    sample.truncate(4000);
    return sample;
}

// More distinct samples than the guess cache keeps, so every guess is computed.
const std::vector<QString>& worstCaseSamples()
{
    static const std::vector<QString> samples = [] {
        std::vector<QString> all;
        for (int i = 0; i < 2048; ++i)
            all.push_back(worstCaseSample(i));
        return all;
    }();
    return samples;
}

void BM_GuessNameWorstCase(benchmark::State& state)
{
    const auto& samples = worstCaseSamples();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bw::CodeHighlighter::guessName(samples[next]));
        next = (next + 1) % samples.size();
    }
}
BENCHMARK(BM_GuessNameWorstCase)->Unit(benchmark::kMicrosecond);

void BM_GuessNameCached(benchmark::State& state)
{
    const QString sample = worstCaseSample(-1);
    bw::CodeHighlighter::guessName(sample);
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::CodeHighlighter::guessName(sample));
}
BENCHMARK(BM_GuessNameCached)->Unit(benchmark::kMicrosecond);

void BM_TokensOfFourThousandCharacters(benchmark::State& state)
{
    const QString code = worstCaseSample(0);
    const auto language = *bw::CodeHighlighter::language(QStringLiteral("swift"));
    for (auto _ : state)
        benchmark::DoNotOptimize(bw::CodeHighlighter::tokens(code, {0, code.size()}, language));
}
BENCHMARK(BM_TokensOfFourThousandCharacters)->Unit(benchmark::kMicrosecond);

} // namespace
