#include "Corpus.h"

#include "platform/Font.h"
#include "platform/LineRule.h"
#include "platform/TextLayout.h"

#include <benchmark/benchmark.h>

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
            styled.substitutions[line.start] = u'\u2022';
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
    styled.text.takeEdit();
    return styled;
}

const StyledCorpus& corpus()
{
    static const StyledCorpus styled = styledCorpus();
    return styled;
}

void BM_TextLayoutFromScratch(benchmark::State& state)
{
    AttributedText text = corpus().text;
    for (auto _ : state) {
        TextLayout layout(&text);
        layout.setContainerWidth(660);
        layout.setGlyphSubstitutions(corpus().substitutions);
        benchmark::DoNotOptimize(layout.height());
    }
    state.SetBytesProcessed(state.iterations() * text.length() * 2);
}
BENCHMARK(BM_TextLayoutFromScratch)->Unit(benchmark::kMillisecond);

// One character typed in (or taken out of) the middle of the laid-out document, the restyled
// substitutions handed over, and the layout brought up to date.
void BM_TextLayoutOneCharacterEdit(benchmark::State& state)
{
    AttributedText text = corpus().text;
    TextLayout layout(&text);
    layout.setContainerWidth(660);
    const GlyphSubstitutions& before = corpus().substitutions;
    layout.setGlyphSubstitutions(before);
    layout.height();
    const qsizetype middle = text.length() / 2;
    GlyphSubstitutions after;
    for (const auto& [index, unit] : before)
        after.emplace(index < middle ? index : index + 1, unit);
    bool inserted = false;
    for (auto _ : state) {
        if (inserted)
            text.replaceCharacters({middle, 1}, QString());
        else
            text.replaceCharacters({middle, 0}, QStringLiteral("x"));
        inserted = !inserted;
        layout.setGlyphSubstitutions(inserted ? after : before);
        benchmark::DoNotOptimize(layout.height());
    }
}
BENCHMARK(BM_TextLayoutOneCharacterEdit)->Unit(benchmark::kMicrosecond);

// Restyling one block in the middle: the base attributes over it, then a few inline runs.
void BM_AttributedTextRestyleBlock(benchmark::State& state)
{
    AttributedText text = corpus().text;
    const TextRange block = LineRule::paragraphRange(text.string(), {text.length() / 2, 0});
    const TextAttributes base = text.attributesAt(block.location);
    TextAttributes strong;
    strong.font = Font::system(16, Font::Weight::bold);
    for (auto _ : state) {
        text.setAttributes(base, block);
        for (qsizetype at = block.location; at + 6 < block.max(); at += 20)
            text.addAttributes(strong, {at, 6});
        benchmark::DoNotOptimize(text.takeEdit());
    }
}
BENCHMARK(BM_AttributedTextRestyleBlock)->Unit(benchmark::kMicrosecond);

} // namespace
