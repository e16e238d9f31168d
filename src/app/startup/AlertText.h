#pragma once

#include <QString>

namespace bw {

// Names and paths as an alert shows them: on one line whatever characters they hold, and no
// wider than the alert can be on the screen.
namespace AlertText {

// Line breaks, tabs and other control characters become visible symbols; text wider than the
// width loses its middle, so that both the start of a path and its last names stay. Off the
// window's thread, or before there is an application, the width is counted in characters.
QString shown(const QString& text, int maxWidth);
// The same within the widest line an alert takes on the primary screen.
QString shown(const QString& text);

} // namespace AlertText
} // namespace bw
