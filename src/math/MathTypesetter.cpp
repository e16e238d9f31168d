/*
 * Turns LaTeX into a laid-out formula by chaining the shared font, the parser and the layout
 * engine. Each stage runs only if the one before succeeded; otherwise the result holds no formula,
 * just a message.
 */
#include "MathTypesetter.h"

#include "MathFont.h"
#include "MathLayout.h"
#include "MathParser.h"

namespace bw::math::MathTypesetter {

MathResult typeset(const QString& latex, const MathRequest& request)
{
    const MathFont* font = MathFont::shared();
    if (!font)
        return {std::nullopt, QStringLiteral("The Latin Modern Math font is not available")};
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(request.fontSize > 0))
        return {std::nullopt, QStringLiteral("The font size must be positive")};
    MathParser::Result parsed = MathParser::parse(latex);
    if (!parsed.error.isEmpty())
        return {std::nullopt, parsed.error};
    const MathLayout layout(*font, request.fontSize);
    const MathLayout::Style style{
        request.style == MathStyle::display ? MathLayout::Level::display : MathLayout::Level::text, false};
    // Layout reports failure by throwing, which becomes an error result here.
    try {
        return {layout.layout(parsed.list, style, request.colour), {}};
    } catch (const MathLayout::Error& error) {
        return {std::nullopt, error.message};
    }
}

} // namespace bw::math::MathTypesetter
