#pragma once

// Whether an engine's styling, kept up to date edit by edit, is what a fresh full style of the same
// text and caret gives: shared by the styling and editor tests and the styling fuzz target.

#include "document/markdown/MarkdownDocument.h"
#include "engine/DocumentEngine.h"
#include "styling/MarkdownStyler.h"
#include "text/AttributedText.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace bw::test {

// Equal ranges keep the order the passes found them in a full run but not in a merged one.
template <typename T, typename RangeOf> void normalise(std::vector<T>& items, RangeOf rangeOf)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return std::tuple(rangeOf(a).location, rangeOf(a).length) < std::tuple(rangeOf(b).location, rangeOf(b).length);
    });
}

template <typename T, typename R, typename M, size_t n> void normalise(PositionedList<T, R, M, n>& items, R rangeOf)
{
    std::vector<T> sorted = items.toVector();
    normalise(sorted, rangeOf);
    items = std::move(sorted);
}

inline StylingResult normalised(StylingResult result)
{
    const auto itself = [](const TextRange& range) { return range; };
    normalise(result.hiddenRanges, RangeOfItself{});
    normalise(result.inlineElements, FullRangeOf{});
    normalise(result.checkboxes, HitRangeOf{});
    normalise(result.thematicBreaks, RangeOfItself{});
    normalise(result.pageBreaks, itself);
    normalise(result.codeRanges, RangeOfItself{});
    normalise(result.codeBlockBackgrounds, RangeOfItself{});
    normalise(result.images, RangeField{});
    normalise(result.tableRules, RangeField{});
    normalise(result.callouts, RangeField{});
    normalise(result.math, RangeField{});
    return result;
}

inline std::vector<std::pair<TextRange, TextAttributes>> runsOf(const AttributedText& text)
{
    std::vector<std::pair<TextRange, TextAttributes>> runs;
    text.enumerateAttributes({0, text.length()},
        [&](const TextAttributes& attributes, TextRange range) { runs.emplace_back(range, attributes); });
    return runs;
}

// The full style of the engine's text and caret by a fresh styler with the same settings.
struct FullStyle {
    AttributedText text;
    StylingResult result;
};

inline FullStyle fullStyleOf(const DocumentEngine& engine)
{
    const MarkdownStyler& styler = engine.styler();
    MarkdownStyler fresh(styler.theme, styler.context);
    fresh.dimsUnfocusedBlocks = styler.dimsUnfocusedBlocks;
    fresh.showsMarkdown = styler.showsMarkdown;
    fresh.hidesComments = styler.hidesComments;
    fresh.columnWidth = styler.columnWidth;
    fresh.documentURL = styler.documentURL;
    const std::optional<qsizetype> caret
        = engine.selection() ? std::optional(engine.selection()->location) : std::nullopt;
    FullStyle full{AttributedText(engine.string()), {}};
    const MarkdownDocument document(engine.string(), engine.document().screenplay().has_value());
    full.result = fresh.applyStyles(full.text, document, caret);
    return full;
}

// Whether the tables' rules keep the same cell widths, which the rules' own comparison leaves out.
inline bool sameKeptCellWidths(const StylingResult& a, const StylingResult& b)
{
    const auto same = [](const std::shared_ptr<const TableCellWidths>& x,
                          const std::shared_ptr<const TableCellWidths>& y) { return x == y || (x && y && *x == *y); };
    return std::equal(a.tableRules.begin(), a.tableRules.end(), b.tableRules.begin(), b.tableRules.end(),
        [&](const TableRule& x, const TableRule& y) {
            return same(x.cells, y.cells) && same(x.sourceCells, y.sourceCells);
        });
}

// What differs from the full style first, by field; empty when nothing does.
inline QString differenceFromFullStyle(const DocumentEngine& engine, const FullStyle& full)
{
    const StylingResult a = normalised(engine.result());
    const StylingResult b = normalised(full.result);
    const std::pair<const char*, bool> fields[] = {
        {"hidden ranges", a.hiddenRanges == b.hiddenRanges},
        {"inline elements", a.inlineElements == b.inlineElements},
        {"glyph substitutions", a.glyphSubstitutions == b.glyphSubstitutions},
        {"checkboxes", a.checkboxes == b.checkboxes},
        {"focus range", a.focusRange == b.focusRange},
        {"thematic breaks", a.thematicBreaks == b.thematicBreaks},
        {"page breaks", a.pageBreaks == b.pageBreaks},
        {"code ranges", a.codeRanges == b.codeRanges},
        {"code backgrounds", a.codeBlockBackgrounds == b.codeBlockBackgrounds},
        {"pictures", a.images == b.images},
        {"table rules", a.tableRules == b.tableRules},
        {"table cell widths", sameKeptCellWidths(a, b)},
        {"callouts", a.callouts == b.callouts},
        {"formulas", a.math == b.math},
        // Whatever a pass adds later is compared too.
        {"the result", a == b},
    };
    for (const auto& [field, same] : fields)
        if (!same)
            return QString::fromLatin1(field) + QStringLiteral(" differ");
    const auto runs = runsOf(engine.text());
    const auto expected = runsOf(full.text);
    const auto [mine, theirs] = std::mismatch(runs.begin(), runs.end(), expected.begin(), expected.end());
    if (mine != runs.end() || theirs != expected.end()) {
        const TextRange at = mine != runs.end() ? mine->first : theirs->first;
        return QStringLiteral("attributes differ from %1").arg(at.location);
    }
    return {};
}

inline QString differenceFromFullStyle(const DocumentEngine& engine)
{
    return differenceFromFullStyle(engine, fullStyleOf(engine));
}

} // namespace bw::test
