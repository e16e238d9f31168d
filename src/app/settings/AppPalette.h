#pragma once

namespace bw {

class UserDefaults;

// The palette of the whole application in the current appearance. Qt gives every top-level
// window (a drop-down list, a menu, a dialog) the application's palette rather than its
// parent's, so the scheme is set there and switched with the theme and the desktop's scheme.
namespace AppPalette {

// The stored theme's scheme, or the desktop's for "auto" and names that are no theme.
bool isDark(const UserDefaults& defaults, bool systemIsDark);

// Sets the application's palette for the appearance; answers whether it is dark.
bool apply(const UserDefaults& defaults, bool systemIsDark);

// Applies it now and again whenever the stored theme or the desktop's scheme changes.
void follow(UserDefaults& defaults);

} // namespace AppPalette
} // namespace bw
