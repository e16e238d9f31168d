#pragma once

#include "commands/BlockStyle.h"
#include "text/ProposedChange.h"

#include <QString>
#include <QStringView>

namespace bw::MarkdownCommands {

// The style of the line holding the selection's location.
BlockStyle blockStyle(const QString& text, TextRange selection);

// Sets the style on every line the selection touches, or takes it back to body text when the
// line holding the selection already has it.
ProposedChange applyBlock(BlockStyle style, const QString& text, TextRange selection);

// Marker measures of one line's text after its indentation, in UTF-16 units; a marker of
// numerals outside the Basic Multilingual Plane counts their surrogate pairs whole.
qsizetype checklistMarkerLength(QStringView line);
qsizetype numberedMarkerLength(QStringView line);
qsizetype markerLength(QStringView line);
// The indentation and the marker of a whole line.
qsizetype prefixEnd(QStringView line);

} // namespace bw::MarkdownCommands
