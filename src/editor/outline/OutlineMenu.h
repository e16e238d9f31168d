#pragma once

#include "commands/DocumentOutline.h"

#include <QPoint>

#include <vector>

class QMenu;
class QWidget;

namespace bw {

class MarkdownTextView;

// The pop-up menu of a document's outline, beside the outline button at the top left of the text.
namespace OutlineMenu {

inline constexpr int deepestIndent = 15;
// The outline button the window draws: this far in from the left and below the top of the content
// area (under the find bar, when that is shown), and this wide and high.
inline constexpr int buttonInset = 16;
inline constexpr int buttonSize = 32;
// QMenu has no indentation level: titles are set in by this many spaces per level.
inline constexpr int spacesPerLevel = 4;

// One item per entry: indented by its level less the smallest, sections bold, notes with the note
// icon; each item's data is the entry's location. The menu deletes itself once closed.
QMenu* make(const std::vector<DocumentOutline::Heading>& entries, QWidget* parent);
// Where the menu opens, in global coordinates: just right of the outline button, level with its top.
QPoint popupPoint(const MarkdownTextView& view);

} // namespace OutlineMenu
} // namespace bw
