#pragma once

#include <functional>
#include <vector>

namespace bw {

struct MarkdownTheme;

// Loading a font costs the window's thread a few milliseconds the first time, and text hidden as
// markup costs the most: no face has its size, and each installed family is tried. Each step lays
// out and draws a short sample of common Markdown in the theme, which loads those fonts and their
// glyphs, so that the start-up can pay for them while a launch document is still being parsed
// rather than in the document's first paint. Window's thread only: Qt keeps loaded fonts per
// thread.
namespace FontWarmUp {

// The hidden markup and inline styles first, then the headings.
std::vector<std::function<void()>> steps(const MarkdownTheme& theme);

} // namespace FontWarmUp
} // namespace bw
