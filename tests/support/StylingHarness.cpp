/*
 * Gives styling tests a fixed theme and a single call to parse and style a text.
 */
#include "support/StylingHarness.h"

#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"

namespace bw::test {

MarkdownTheme stylingTheme()
{
    return MarkdownTheme::make(TypeSettings{}, ColorTheme::light());
}

Styled style(
    MarkdownStyler& styler, const QString& text, std::optional<qsizetype> caret, std::optional<TextRange> limit)
{
    // Document and storage start from the same text; the styler then changes the storage in place.
    Styled styled{MarkdownDocument(text), AttributedText(text), {}};
    styled.result = styler.applyStyles(styled.storage, styled.document, caret, limit);
    return styled;
}

} // namespace bw::test
