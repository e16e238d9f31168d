/*
 * Picks the attributes for the next typed character from the first character on the caret's line
 * that is not collapsed, so that words typed beside a shrunken marker do not shrink with it.
 */
#include "editor/coordinator/TypingAttributes.h"

#include "platform/Font.h"
#include "text/AttributedText.h"
#include "text/LineRule.h"

#include <algorithm>

namespace bw::TypingAttributes {

namespace {

bool isCollapsedMarkup(const TextAttributes& attributes)
{
    return attributes.font && Font::pointSize(*attributes.font) < 1;
}

bool isCollapsedLine(const TextAttributes& attributes)
{
    const auto& style = attributes.paragraphStyle;
    return style && style->maximumLineHeight > 0 && style->maximumLineHeight < 1;
}

} // namespace

std::optional<TextAttributes> at(const AttributedText& text, qsizetype caret, const TextAttributes& atEnd)
{
    const QString& string = text.string();
    if (string.isEmpty())
        return std::nullopt;
    const qsizetype c = std::min(caret, string.size());
    // A caret after the final line break stands on a line with no character of its own to read.
    if (c == string.size() && string.endsWith(u'\n'))
        return atEnd;
    const LineRule::Bounds line = LineRule::lineBounds(string, {std::min(c, string.size() - 1), 0});
    // With a collapsed "# " in front of "Title", i goes from 0 to 2 and reads the "T". It stops at
    // the line's last character even when that one is collapsed too.
    qsizetype i = std::min(line.start, string.size() - 1);
    while (i < line.contentsEnd - 1 && isCollapsedMarkup(text.attributesAt(i)))
        ++i;
    const TextAttributes& attributes = text.attributesAt(std::max<qsizetype>(i, 0));
    if (isCollapsedLine(attributes))
        return std::nullopt;
    return attributes;
}

} // namespace bw::TypingAttributes
