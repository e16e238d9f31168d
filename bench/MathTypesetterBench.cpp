#include "math/MathTypesetter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <benchmark/benchmark.h>

namespace {

struct Formula {
    bw::math::MathStyle style;
    QString latex;
};

// The review corpus of the typesetter's tests: about forty formulas of every kind.
std::vector<Formula> readCorpus()
{
    const QString path
        = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../tests/fixtures/math/corpus.txt"));
    QFile file(path);
    std::vector<Formula> formulas;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return formulas;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.size() < 3 || line.startsWith(u'#'))
            continue;
        formulas.push_back(
            {line.startsWith(u'D') ? bw::math::MathStyle::display : bw::math::MathStyle::text, line.mid(2)});
    }
    return formulas;
}

const std::vector<Formula>& corpus()
{
    static const std::vector<Formula> formulas = readCorpus();
    return formulas;
}

void typeset(benchmark::State& state, const Formula& formula)
{
    const bw::math::MathRequest request{17, Qt::black, formula.style};
    for (auto _ : state) {
        bw::math::MathResult result = bw::math::MathTypesetter::typeset(formula.latex, request);
        if (!result.ok())
            state.SkipWithError(result.error.toUtf8().constData());
        benchmark::DoNotOptimize(result);
    }
}

// An ordinary inline formula, the styler's commonest request.
void BM_MathTypesetInline(benchmark::State& state)
{
    typeset(state, {bw::math::MathStyle::text, QStringLiteral("E = mc^2 + \\alpha_{i}^{2} - \\sqrt{x}")});
}
BENCHMARK(BM_MathTypesetInline)->Unit(benchmark::kMicrosecond);

// Each corpus formula, by its line's index.
void BM_MathTypesetCorpusFormula(benchmark::State& state)
{
    const auto& formulas = corpus();
    const size_t index = size_t(state.range(0));
    if (index >= formulas.size()) {
        state.SkipWithError("no such corpus formula");
        return;
    }
    state.SetLabel(formulas[index].latex.left(40).toStdString());
    typeset(state, formulas[index]);
}
BENCHMARK(BM_MathTypesetCorpusFormula)->DenseRange(0, 43)->Unit(benchmark::kMicrosecond);

// The whole corpus, per formula on average.
void BM_MathTypesetCorpus(benchmark::State& state)
{
    const auto& formulas = corpus();
    for (auto _ : state)
        for (const Formula& formula : formulas)
            benchmark::DoNotOptimize(bw::math::MathTypesetter::typeset(formula.latex, {17, Qt::black, formula.style}));
    state.SetItemsProcessed(state.iterations() * int64_t(formulas.size()));
}
BENCHMARK(BM_MathTypesetCorpus)->Unit(benchmark::kMillisecond);

// A display formula of many terms, as a document may hold one pasted from elsewhere: the time per
// term should not grow with the formula.
void BM_MathTypesetLongFormula(benchmark::State& state)
{
    typeset(state, {bw::math::MathStyle::display, QStringLiteral("x^2+").repeated(state.range(0)) + u'1'});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MathTypesetLongFormula)->Arg(2500)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// Typesetting and drawing at three pixels per point, as the renderer's bitmaps are made.
void BM_MathTypesetAndRasterise(benchmark::State& state)
{
    const QString latex = QStringLiteral("x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}");
    for (auto _ : state) {
        bw::math::MathResult result
            = bw::math::MathTypesetter::typeset(latex, {17, Qt::black, bw::math::MathStyle::display});
        benchmark::DoNotOptimize(result.formula->toImage(3));
    }
}
BENCHMARK(BM_MathTypesetAndRasterise)->Unit(benchmark::kMicrosecond);

} // namespace
