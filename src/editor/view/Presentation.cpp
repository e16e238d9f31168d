/*
 * Builds the part of a presentation that follows from the replacements alone; the removed texts
 * are cut from the text before the change, where the ranges still fit.
 */
#include "editor/view/Presentation.h"

#include "editor/view/TextViewAccessible.h"

namespace bw {

Presentation Presentation::ofChange(
    const QString& before, const std::vector<TextReplacement>& replacements, EditKind kind)
{
    Presentation presentation;
    presentation.removed = TextViewAccessible::replacedTexts(before, replacements);
    presentation.replacements = replacements;
    presentation.textChanged = true;
    presentation.replacesAll = kind == EditKind::reload;
    presentation.revealCaret = kind != EditKind::reload;
    return presentation;
}

} // namespace bw
