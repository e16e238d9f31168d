/*
 * Copies a styler's configuration into a value and compares two such values.
 */
#include "styling/StylerSettings.h"

#include "styling/MarkdownStyler.h"

namespace bw {

StylerSettings StylerSettings::of(const MarkdownStyler& styler)
{
    // The values fill the struct by position, so they must follow the order of its field
    // declarations.
    return {styler.theme, styler.dimsUnfocusedBlocks, styler.showsMarkdown, styler.hidesComments, styler.documentURL,
        styler.columnWidth};
}

bool StylerSettings::stylesAlike(const StylerSettings& other) const
{
    return theme == other.theme && dimsUnfocusedBlocks == other.dimsUnfocusedBlocks
        && showsMarkdown == other.showsMarkdown && hidesComments == other.hidesComments
        && documentURL == other.documentURL;
}

} // namespace bw
