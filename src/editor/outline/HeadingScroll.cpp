/*
 * Computes the scroll value for a jump to a heading in two steps: capTop() measures the heading's
 * first line in the layout, and target() turns that into a clamped canvas position. No result
 * means there was nothing to measure.
 */
#include "editor/outline/HeadingScroll.h"

#include "layout/TextLayout.h"
#include "platform/Font.h"

#include <QFontMetricsF>

#include <algorithm>

namespace bw::HeadingScroll {

std::optional<qreal> capTop(const TextLayout& layout, TextRange heading)
{
    const AttributedText& text = *layout.text();
    heading = heading.clampedTo(text.length());
    if (heading.isEmpty())
        return std::nullopt;
    // Paragraphs above stand at estimated heights until laid out, and laying them out later would
    // move the heading away from where the scroll put it.
    if (heading.location > 0)
        layout.enumerateLineFragments({0, heading.location}, [](const TextLayout::LineFragment&) {});
    std::optional<TextLayout::LineFragment> first;
    layout.enumerateLineFragments(heading, [&](const TextLayout::LineFragment& fragment) {
        if (!first)
            first = fragment;
    });
    if (!first)
        return std::nullopt;
    const TextRange characters = first->characters.intersection(heading);
    std::optional<qsizetype> largest;
    QFont largestFont;
    for (qsizetype i = characters.location; i < characters.max(); ++i) {
        // The second half of a surrogate pair is skipped; its first half already stood for the
        // character.
        if (text.string().at(i).isLowSurrogate())
            continue;
        const std::optional<QFont>& font = text.attributesAt(i).font;
        if (!font || Font::pointSize(*font) <= 0)
            continue;
        // Strictly greater, so the first of equally large characters is measured.
        if (!largest || Font::pointSize(*font) > Font::pointSize(largestFont)) {
            largest = i;
            largestFont = *font;
        }
    }
    if (!largest)
        return std::nullopt;
    // Line top plus baseline less cap height: 100 + 18 - 10 gives 108.
    return first->rect.top() + layout.glyphLocation(*largest).y() - QFontMetricsF(largestFont).capHeight();
}

std::optional<qreal> target(const TextLayout& layout, TextRange heading, const View& view)
{
    const auto top = capTop(layout, heading);
    if (!top)
        return std::nullopt;
    const qreal lowest = -view.contentInset;
    // A document shorter than the viewport would put the upper bound below the lower one, which
    // std::clamp does not allow.
    const qreal highest = std::max(lowest, view.documentHeight - view.viewportHeight);
    // With the container at 20, a cap top of 108 and an inset of 40, this is 20 + 108 - 40 - 24 =
    // 64 before clamping.
    return std::clamp(view.containerTop + *top - view.contentInset - gapAboveHeading, lowest, highest);
}

} // namespace bw::HeadingScroll
