/*
 * Replaces inline formulas with rendered pictures, block by block. Each regex match goes to place,
 * which hides the source and records the placement as a pair. It reads the code ranges and fonts
 * already in the run, so code and font styling must come first.
 */
#include "styling/passes/InlineMathStyles.h"

#include "document/markdown/BlockRange.h"
#include "platform/Font.h"
#include "rendering/MathRenderer.h"
#include "styling/MarkdownStyler.h"
#include "styling/StylingResult.h"
#include "styling/StylingRun.h"
#include "text/AttributedText.h"
#include "text/Regex.h"

namespace bw::InlineMathStyles {

namespace {

void place(StylingRun& run, const RegexMatch& match)
{
    const TextRange range = match.range();
    if (run.result.overlapsCode(range))
        return;
    const MarkdownTheme& theme = run.theme();
    // The font at the formula's first character sets the size, so a formula in larger text is
    // rendered larger.
    const std::optional<QFont>& font = run.storage.attributesAt(range.location).font;
    const qreal size = Font::pointSize(font ? *font : theme.bodyFont);
    const QString& text = run.text();
    const TextRange formula = match.range(1);
    const auto rendered
        = run.stores().math.render(text.mid(formula.location, formula.length), size, theme.textColor, false);
    // Leaving before anything is recorded keeps the source of a formula that cannot be rendered
    // visible.
    if (!rendered)
        return;
    run.result.hiddenRanges.push_back(range);
    run.result.math.push_back({range, rendered->url, rendered->size, rendered->descent});
}

} // namespace

void apply(StylingRun& run)
{
    if (!run.scopeContains(u"$"))
        return;
    for (const BlockRange* block : run.passBlocks()) {
        if (run.result.isPlacedFormula(block->utf16Range))
            continue;
        MarkdownStyler::inlineMath().enumerateMatches(
            run.text(), block->utf16Range, [&](const RegexMatch& match, bool&) { place(run, match); });
    }
}

} // namespace bw::InlineMathStyles
