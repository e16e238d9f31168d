#pragma once

#include <QPalette>
#include <QString>

namespace bw {

struct MarkdownTheme;

// The colour scheme a document window is drawn in, and the palette that carries it: Qt has no
// per-window scheme switch, so the window's palette is the scheme.
namespace WindowScheme {

// "auto" and anything that is no theme name follow the desktop; a named theme follows its own
// palette.
bool isDark(const QString& appThemeName, const MarkdownTheme& theme, bool systemIsDark);
// The scheme's palette with the page colour as the window colour, so the page shows behind the
// toolbar and controls.
QPalette palette(bool dark, const MarkdownTheme& theme);

} // namespace WindowScheme
} // namespace bw
