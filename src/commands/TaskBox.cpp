/*
 * Flips the mark inside a task box and carries the selection along, as one proposed edit.
 */
#include "commands/TaskBox.h"

#include "document/markdown/ListMarkerParser.h"

namespace bw::TaskBox {

std::optional<ProposedChange> toggled(const QString& text, qsizetype lineLocation, TextRange selection)
{
    const auto marker = ListMarkerParser::marker(text, lineLocation);
    if (!marker || !marker->checked)
        return std::nullopt;
    // The box's tail is the mark and the closing "]".
    const TextRange mark{marker->boxTail.location, marker->boxTail.length - 1};
    const QString replacement = *marker->checked ? QStringLiteral(" ") : QStringLiteral("x");
    // A mark two units long gives a shift of -1. A selection starting at or after the mark's end
    // moves by it; one that starts earlier but reaches that end changes length instead.
    const qsizetype shift = replacement.size() - mark.length;
    TextRange after = selection;
    if (after.location >= mark.max())
        after.location += shift;
    else if (after.max() >= mark.max())
        after.length += shift;
    return ProposedChange::replacing(mark, replacement, after);
}

} // namespace bw::TaskBox
