/*
 * Translates between the six highlight colours and the circles that stand for them in text.
 * Reading and writing both rest on rawValue, so a circle changed there changes in both directions.
 */
#include "document/HighlightColour.h"

namespace bw::MarkdownExtensions {

QString rawValue(HighlightColour colour)
{
    switch (colour) {
    case HighlightColour::red:
        return QStringLiteral("\U0001F534");
    case HighlightColour::orange:
        return QStringLiteral("\U0001F7E0");
    case HighlightColour::yellow:
        return QStringLiteral("\U0001F7E1");
    case HighlightColour::green:
        return QStringLiteral("\U0001F7E2");
    case HighlightColour::blue:
        return QStringLiteral("\U0001F535");
    case HighlightColour::purple:
        return QStringLiteral("\U0001F7E3");
    }
    // A colour added to the enumeration needs its own case above, since reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

std::optional<HighlightColour> highlightColour(QStringView value)
{
    for (const HighlightColour colour : allHighlightColours) {
        if (value == rawValue(colour))
            return colour;
    }
    return std::nullopt;
}

QString marker(HighlightColour colour)
{
    // Yellow is written without a circle, yet leadingHighlight still accepts a yellow one when
    // reading.
    return colour == HighlightColour::yellow ? QString() : rawValue(colour);
}

std::optional<LeadingHighlight> leadingHighlight(QStringView highlighted)
{
    constexpr char16_t variationSelector = 0xFE0F;
    for (const HighlightColour colour : allHighlightColours) {
        const QString circle = rawValue(colour);
        if (!highlighted.startsWith(circle))
            continue;
        // Each circle lies beyond U+FFFF and takes two UTF-16 units, so the marker's length is 2,
        // or 3 with the selector.
        qsizetype length = circle.size();
        if (length < highlighted.size() && highlighted[length] == QChar(variationSelector))
            ++length;
        if (length >= highlighted.size())
            return std::nullopt;
        return LeadingHighlight{colour, length};
    }
    return std::nullopt;
}

} // namespace bw::MarkdownExtensions
