/*
 * Turns the set fields of a paragraph's properties into one w:pPr element. xml() appends a child
 * for each field in turn, so the order of its statements is the order of the output, and a new
 * property belongs at its schema place rather than at the end. Strings go in unescaped and must
 * already be fit for XML.
 */
#include "export/word/WordParagraphProperties.h"

namespace bw {

namespace {

// The leading space lets results be joined straight onto an element's name: ("left", 720) gives
// w:left="720" after a space.
QString attribute(const char* name, int value)
{
    return QStringLiteral(" w:%1=\"%2\"").arg(QLatin1String(name)).arg(value);
}

// Zero and absent differ: 0 is written and overrides the style, while no value leaves the style's
// own in force.
QString optionalAttribute(const char* name, std::optional<int> value)
{
    return value ? attribute(name, *value) : QString();
}

} // namespace

QString WordParagraphProperties::xml() const
{
    QString properties;
    if (style)
        properties += QStringLiteral("<w:pStyle w:val=\"") + *style + QStringLiteral("\"/>");
    if (keepNext)
        properties += QStringLiteral("<w:keepNext/>");
    if (keepLines)
        properties += QStringLiteral("<w:keepLines/>");
    if (numbering)
        properties += QStringLiteral("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>")
                          .arg(numbering->level)
                          .arg(numbering->id);
    if (!borders.isEmpty())
        properties += QStringLiteral("<w:pBdr>") + borders + QStringLiteral("</w:pBdr>");
    if (!shadingFill.isEmpty())
        properties += QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + shadingFill
            + QStringLiteral("\"/>");
    // Under the automatic rule line counts 240ths of a line, so 360 means one and a half.
    if (spacing)
        properties += QStringLiteral("<w:spacing") + optionalAttribute("before", spacing->before)
            + optionalAttribute("after", spacing->after) + optionalAttribute("line", spacing->line)
            + (spacing->line ? QStringLiteral(" w:lineRule=\"auto\"") : QString()) + QStringLiteral("/>");
    if (indent)
        properties += QStringLiteral("<w:ind") + attribute("left", indent->left)
            + optionalAttribute("right", indent->right) + optionalAttribute("hanging", indent->hanging)
            + QStringLiteral("/>");
    if (contextualSpacing)
        properties += QStringLiteral("<w:contextualSpacing/>");
    if (centred)
        properties += QStringLiteral("<w:jc w:val=\"center\"/>");
    if (outlineLevel)
        properties += QStringLiteral("<w:outlineLvl w:val=\"%1\"/>").arg(*outlineLevel);
    return properties.isEmpty() ? QString() : QStringLiteral("<w:pPr>") + properties + QStringLiteral("</w:pPr>");
}

} // namespace bw
