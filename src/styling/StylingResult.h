#pragma once

#include "rendering/CalloutBox.h"
#include "styling/Checkbox.h"
#include "styling/ImagePlacement.h"
#include "styling/InlineElement.h"
#include "styling/MathPlacement.h"
#include "styling/TableRule.h"
#include "text/GlyphSubstitutions.h"
#include "text/PositionedList.h"
#include "text/TextRange.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bw {

using InlineElements = PositionedList<InlineElement, FullRangeOf, MoveInlineElement>;

// The place of a placement that stands at its range field, and its move.
struct RangeField {
    template <typename T> TextRange operator()(const T& item) const { return item.range; }
};
struct MoveRangeField {
    template <typename T> void operator()(T& item, qsizetype by) const { item.range.location += by; }
};
struct HitRangeOf {
    TextRange operator()(const Checkbox& box) const { return box.hitRange; }
};
struct MoveHitRange {
    void operator()(Checkbox& box, qsizetype by) const { box.hitRange.location += by; }
};
// A document holds far fewer placements than hidden ranges, and an edit rebuilds the chunk it
// falls in: small chunks keep that copy short.
constexpr size_t placementChunk = 32;
using PlacedRanges = PositionedList<TextRange, RangeOfItself, MoveRange, placementChunk>;
using Checkboxes = PositionedList<Checkbox, HitRangeOf, MoveHitRange, placementChunk>;
using ImagePlacements = PositionedList<ImagePlacement, RangeField, MoveRangeField, placementChunk>;
using TableRules = PositionedList<TableRule, RangeField, MoveRangeField, placementChunk>;
using CalloutBoxes = PositionedList<CalloutBox, RangeField, MoveRangeField, placementChunk>;
using MathPlacements = PositionedList<MathPlacement, RangeField, MoveRangeField, placementChunk>;

// What one styling run found: the markup it hid and everything the text view draws over the text.
struct StylingResult {
    // Markup drawn invisible; the caret steps over it.
    PositionedRanges hiddenRanges;
    // In the order the passes found them.
    InlineElements inlineElements;
    // Character index → the UTF-16 unit drawn in its place.
    GlyphSubstitutions glyphSubstitutions;
    Checkboxes checkboxes;
    // The block that holds the caret, only while focus highlighting is on.
    std::optional<TextRange> focusRange;
    // Hidden thematic-break lines drawn as rules.
    PlacedRanges thematicBreaks;
    std::vector<TextRange> pageBreaks;
    // Code blocks and inline code, which later passes leave alone.
    PositionedRanges codeRanges;
    PlacedRanges codeBlockBackgrounds;
    ImagePlacements images;
    TableRules tableRules;
    CalloutBoxes callouts;
    MathPlacements math;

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
