#pragma once

#include <QIcon>

namespace bw {

// The application's icon, drawn from the SVG the desktop installs, built into the program so the
// welcome window and the title bars show it before anything is installed.
namespace AppIcon {

QIcon icon();

// Every window's icon from now on.
void install();

} // namespace AppIcon
} // namespace bw
