#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace bw::MarkdownExtensions {

// The six colours of a highlight; yellow is the plain one. Each but yellow is written as a
// coloured circle right after the highlight's opening "==".
enum class HighlightColour { red, orange, yellow, green, blue, purple };

inline constexpr HighlightColour allHighlightColours[]{HighlightColour::red, HighlightColour::orange,
    HighlightColour::yellow, HighlightColour::green, HighlightColour::blue, HighlightColour::purple};

// The colour's circle, which is also what the editor stores as its pen colour.
QString rawValue(HighlightColour colour);
// One of the six circles back to its colour; anything else gives none.
std::optional<HighlightColour> highlightColour(QStringView rawValue);
// What is written after the opening "==": the circle, or nothing for yellow.
QString marker(HighlightColour colour);

struct LeadingHighlight {
    HighlightColour colour;
    // In UTF-16 units, with a variation selector that follows the circle.
    qsizetype markerLength;

    friend bool operator==(const LeadingHighlight&, const LeadingHighlight&) = default;
};

// The colour marker at the start of a highlight's text (the part after the opening "=="); none
// when there is no circle or nothing follows it.
std::optional<LeadingHighlight> leadingHighlight(QStringView highlighted);

} // namespace bw::MarkdownExtensions
