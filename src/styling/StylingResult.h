#pragma once

#include "rendering/CalloutBox.h"
#include "styling/Checkbox.h"
#include "styling/ImagePlacement.h"
#include "styling/InlineElement.h"
#include "styling/MathPlacement.h"
#include "styling/PositionedList.h"
#include "styling/TableRule.h"
#include "text/GlyphSubstitutions.h"
#include "text/TextRange.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bw {

using InlineElements = PositionedList<InlineElement, FullRangeOf, MoveInlineElement>;

// What one styling run found: the markup it hid and everything the text view draws over the text.
struct StylingResult {
    // Markup drawn invisible; the caret steps over it.
    PositionedRanges hiddenRanges;
    // In the order the passes found them.
    InlineElements inlineElements;
    // Character index → the UTF-16 unit drawn in its place.
    GlyphSubstitutions glyphSubstitutions;
    std::vector<Checkbox> checkboxes;
    // The block that holds the caret, only while focus highlighting is on.
    std::optional<TextRange> focusRange;
    // Hidden thematic-break lines drawn as rules.
    std::vector<TextRange> thematicBreaks;
    std::vector<TextRange> pageBreaks;
    // Code blocks and inline code, which later passes leave alone.
    PositionedRanges codeRanges;
    std::vector<TextRange> codeBlockBackgrounds;
    std::vector<ImagePlacement> images;
    std::vector<TableRule> tableRules;
    std::vector<CalloutBox> callouts;
    std::vector<MathPlacement> math;

    // Appends an inline element together with its two delimiter entries in hiddenRanges, the
    // opening one first; an empty closing delimiter gives an empty entry.
    void recordDelimiters(TextRange fullRange, qsizetype openLength, qsizetype closeLength);

    // Appends another result's entries; its glyph substitutions and focus range win.
    void merge(const StylingResult& other);
    // Orders every list by location, keeping the order of equal locations; page breaks keep theirs.
    void sortByLocation();
    // merge() then sortByLocation() on a result already in order, moving only the stretches of
    // its lists where the other's entries fall.
    void mergeInOrder(StylingResult other);

    // Orders the code ranges by location, as overlapsCode() needs them.
    void sortCodeRanges();
    // Whether the range shares a unit with a code range; the code ranges are in order by location.
    bool overlapsCode(TextRange range) const;

    // Whether the block was placed as a display formula.
    bool isPlacedFormula(TextRange block) const;

    friend bool operator==(const StylingResult&, const StylingResult&) = default;
};

// Whether the range shares a unit with any of the ranges.
template <typename Ranges> bool overlapsAny(const Ranges& ranges, TextRange range)
{
    return std::any_of(ranges.begin(), ranges.end(), [&](TextRange other) { return other.intersects(range); });
}

} // namespace bw
