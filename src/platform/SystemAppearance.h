#pragma once

#include <QColor>

namespace bw {

// The desktop's light or dark preference and the colours that follow it.
namespace SystemAppearance {

// Whether the desktop prefers a dark appearance: the freedesktop appearance portal's answer when
// it gives one, else whether the application palette's window colour is dark.
bool isDark();

enum class SystemColor { red, orange, yellow, green, blue, purple, teal, gray };

// The platform's named colours, in their light or dark variant.
QColor color(SystemColor name, bool dark);

} // namespace SystemAppearance
} // namespace bw
