#include "Corpus.h"
#include "Percentile.h"

#include "layout/TextLayout.h"
#include "platform/Font.h"
#include "text/LineRule.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace bw;

// The 1 MB corpus styled roughly as the styler leaves it: body text in fixed-height lines,
// headings with their markers hidden, strong emphasis with hidden asterisks, list bullets.
struct StyledCorpus {
    AttributedText text;
    GlyphSubstitutions substitutions;
};

StyledCorpus styledCorpus()
{
    const QString source = bench::corpus(QStringLiteral("markdown"), QStringLiteral("1m"));
    const QFont bodyFont = Font::system(16);
    TextAttributes body;
    body.font = bodyFont;
    body.foregroundColor = QColor(Qt::black);
    body.paragraphStyle = ParagraphStyle{};
    body.paragraphStyle->minimumLineHeight = body.paragraphStyle->maximumLineHeight
        = std::ceil(Font::lineHeight(bodyFont));
    body.paragraphStyle->paragraphSpacingBefore = 8;
    StyledCorpus styled{AttributedText(source, body), {}};

    TextAttributes heading;
    heading.font = Font::system(24, Font::Weight::bold);
    heading.paragraphStyle = body.paragraphStyle;
    heading.paragraphStyle->minimumLineHeight = heading.paragraphStyle->maximumLineHeight = 30;
    const auto hidden = [](const QFont& font) {
        TextAttributes a;
        a.font = Font::sized(font, 0.01);
        a.foregroundColor = QColor(0, 0, 0, 0);
        return a;
    };
    TextAttributes strong;
    strong.font = Font::system(16, Font::Weight::bold);

    for (const LineRule::Bounds& line : LineRule::lines(source)) {
        const QStringView content = QStringView(source).mid(line.start, line.contentsEnd - line.start);
        if (content.startsWith(u'#')) {
            styled.text.addAttributes(heading, line.range());
            const qsizetype space = content.indexOf(u' ');
            if (space > 0)
                styled.text.addAttributes(hidden(*heading.font), {line.start, space + 1});
        } else if (content.startsWith(u"- ")) {
            styled.substitutions.insert_or_assign(line.start, u'\u2022');
        }
        for (qsizetype open = content.indexOf(u"**"); open >= 0;) {
            const qsizetype close = content.indexOf(u"**", open + 2);
            if (close < 0)
                break;
            styled.text.addAttributes(strong, {line.start + open, close + 2 - open});
            styled.text.addAttributes(hidden(*strong.font), {line.start + open, 2});
            styled.text.addAttributes(hidden(*strong.font), {line.start + close, 2});
            open = content.indexOf(u"**", close + 2);
        }
    }
    return styled;
}

const StyledCorpus& corpus()
{
    static const StyledCorpus styled = styledCorpus();
    return styled;
}

constexpr qreal kColumn = 660;

// The layout an editor window makes on opening the corpus.
void setUp(TextLayout& layout)
{
    layout.setContainerWidth(kColumn);
    layout.setDefaultFont(Font::system(16));
    layout.setGlyphSubstitutions(&corpus().substitutions);
}


double millisecondsOf(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The first 60 lines of body text, painted as the editor paints its first screen.
void paintFirstScreen(const TextLayout& layout)
{
    const qreal height = 60 * std::ceil(Font::lineHeight(Font::system(16)));
    QImage image(QSize(int(kColumn), int(height)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paint(painter, {0, 0}, QRectF(0, 0, kColumn, height));
}

void BM_TextLayoutFromScratch(benchmark::State& state)
{
    const AttributedText& text = corpus().text;
    for (auto _ : state) {
        TextLayout layout(&text);
        setUp(layout);
        benchmark::DoNotOptimize(layout.height());
    }
    state.SetBytesProcessed(state.iterations() * text.length() * 2);
}
BENCHMARK(BM_TextLayoutFromScratch)->Unit(benchmark::kMillisecond);

// Opening the styled corpus: lay out and paint the first screen, the rest left for idle time.
void BM_TextLayoutOpenToFirstScreen(benchmark::State& state)
{
    size_t laidOut = 0;
    for (auto _ : state) {
        TextLayout layout(&corpus().text);
        setUp(layout);
        paintFirstScreen(layout);
        laidOut = layout.laidOutParagraphCount();
    }
    state.counters["paragraphs_laid_out"] = double(laidOut);
}
BENCHMARK(BM_TextLayoutOpenToFirstScreen)->Unit(benchmark::kMillisecond);

// After the first screen, the rest of the corpus laid out in idle slices of 5 ms: how long the
// longest slice really takes.
void BM_TextLayoutIdleSlices(benchmark::State& state)
{
    std::vector<double> slices;
    for (auto _ : state) {
        TextLayout layout(&corpus().text);
        setUp(layout);
        paintFirstScreen(layout);
        for (bool more = true; more;) {
            QElapsedTimer timer;
            timer.start();
            more = layout.layOutSlice(5);
            slices.push_back(millisecondsOf(timer));
        }
    }
    state.counters["slices"] = double(slices.size()) / double(state.iterations());
    state.counters["median_slice_ms"] = bench::percentile(slices, 0.5);
    state.counters["longest_slice_ms"] = bench::percentile(slices, 1);
}
BENCHMARK(BM_TextLayoutIdleSlices)->Unit(benchmark::kMillisecond)->Iterations(3);

// One character typed in (or taken out of) the middle of the laid-out document, the caller's
// substitutions moved with it, and the caret's line laid out again. Reports the median and the
// 99th percentile of one keystroke.
void BM_TextLayoutOneCharacterEdit(benchmark::State& state)
{
    AttributedText text = corpus().text;
    GlyphSubstitutions substitutions = corpus().substitutions;
    TextLayout layout(&text);
    setUp(layout);
    layout.setGlyphSubstitutions(&substitutions);
    layout.ensureLayout();
    const qsizetype middle = text.length() / 2;
    GlyphSubstitutions moved;
    for (const auto& [index, unit] : substitutions)
        moved.emplace(index < middle ? index : index + 1, unit);
    bool inserted = false;
    std::vector<double> keystrokes;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (inserted)
            text.replaceCharacters({middle, 1}, QString());
        else
            text.replaceCharacters({middle, 0}, QStringLiteral("x"));
        inserted = !inserted;
        std::swap(substitutions, moved);
        benchmark::DoNotOptimize(layout.caretRect(middle + 1));
        benchmark::DoNotOptimize(layout.estimatedHeight());
        keystrokes.push_back(millisecondsOf(timer));
    }
    state.counters["median_ms"] = bench::percentile(keystrokes, 0.5);
    state.counters["p99_ms"] = bench::percentile(keystrokes, 0.99);
}
BENCHMARK(BM_TextLayoutOneCharacterEdit)->Unit(benchmark::kMicrosecond);

// A paragraph split in the middle of the laid-out document and joined again, a key each (Return
// and Backspace): every paragraph after it moves down one place. Reports the median of one key.
void BM_TextLayoutNewParagraph(benchmark::State& state)
{
    AttributedText text = corpus().text;
    TextLayout layout(&text);
    setUp(layout);
    layout.ensureLayout();
    const qsizetype middle = text.string().indexOf(u' ', text.length() / 2);
    bool split = false;
    std::vector<double> keystrokes;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (split)
            text.replaceCharacters({middle, 1}, QString());
        else
            text.replaceCharacters({middle, 0}, QStringLiteral("\n"));
        split = !split;
        benchmark::DoNotOptimize(layout.caretRect(split ? middle + 1 : middle));
        benchmark::DoNotOptimize(layout.estimatedHeight());
        keystrokes.push_back(millisecondsOf(timer));
    }
    state.counters["median_ms"] = bench::percentile(keystrokes, 0.5);
}
BENCHMARK(BM_TextLayoutNewParagraph)->Unit(benchmark::kMicrosecond);

// Restyling one block in the middle in one batch: the base attributes over it, then a few inline
// runs, compared with what the block held before.
void BM_AttributedTextRestyleBlock(benchmark::State& state)
{
    AttributedText text = corpus().text;
    const TextRange block = LineRule::paragraphRange(text.string(), {text.length() / 2, 0});
    const TextAttributes base = text.attributesAt(block.location);
    TextAttributes strong;
    strong.font = Font::system(16, Font::Weight::bold);
    for (auto _ : state) {
        text.beginEditing();
        text.setAttributes(base, block);
        for (qsizetype at = block.location; at + 6 < block.max(); at += 20)
            text.addAttributes(strong, {at, 6});
        text.endEditing();
        benchmark::DoNotOptimize(text.revision());
    }
}
BENCHMARK(BM_AttributedTextRestyleBlock)->Unit(benchmark::kMicrosecond);

// Lays out one hostile paragraph from scratch, whose time must grow linearly with its length.
void layOutOneParagraph(benchmark::State& state, const QString& paragraph)
{
    const AttributedText text(paragraph);
    for (auto _ : state) {
        TextLayout layout(&text);
        layout.setContainerWidth(kColumn);
        layout.setDefaultFont(Font::system(16));
        benchmark::DoNotOptimize(layout.height());
    }
    state.SetComplexityN(text.length());
}

// Marks and spaces with the only letter at the end, as deeply nested quotes leave: thousands of
// lines, each ending in a space.
void BM_TextLayoutLinesOfMarksBeforeTheFirstLetter(benchmark::State& state)
{
    layOutOneParagraph(state, QStringLiteral("> ").repeated(state.range(0)) + u'x');
}
BENCHMARK(BM_TextLayoutLinesOfMarksBeforeTheFirstLetter)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(40'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One letter repeated, with no break anywhere.
void BM_TextLayoutUnbreakableParagraph(benchmark::State& state)
{
    layOutOneParagraph(state, QString(state.range(0), u'x'));
}
BENCHMARK(BM_TextLayoutUnbreakableParagraph)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
