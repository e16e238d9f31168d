#pragma once

#include <QIcon>

class QColor;
class QString;

namespace bw {

// The toolbar's icons: the desktop theme's where a freedesktop name fits and the theme has it,
// else our own drawing, tinted with the colour given as a template image is.
namespace ToolbarIcons {

// `name` is one of our drawings under ":/icons"; `themeName` may be empty.
QIcon icon(const QString& name, const QString& themeName, const QColor& tint);

// Reads the desktop's icon theme and loads the SVG reader, which the first toolbar otherwise
// pays for: a step for the start-up to take while it waits for the bundled fonts or a launch
// document's parse.
void warmUp();

} // namespace ToolbarIcons
} // namespace bw
