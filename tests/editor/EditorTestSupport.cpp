/*
 * Builds the styler and the ready styled engine that editor tests share, using default type
 * settings, the light colours and a bare caret as selection.
 */
#include "EditorTestSupport.h"

#include "settings/TypeSettings.h"
#include "styling/theme/ColorTheme.h"

namespace bw::test {

TestStyler::TestStyler()
    : styler(std::make_shared<MarkdownStyler>(MarkdownTheme::make(TypeSettings{}, ColorTheme::light()), stores.context()))
{
}

std::unique_ptr<DocumentEngine> styledEngine(TestStyler& styler, const QString& text, qsizetype caret, bool screenplay)
{
    return std::make_unique<DocumentEngine>(text, screenplay, styler.styler, TextRange{caret, 0});
}

} // namespace bw::test
