#pragma once

namespace bw {

// The first picture read by content (the toolbar's overflow arrow, an SVG icon) loads every image
// format plugin and the libraries behind them, about ten of them, on the window's thread. Reading
// a small picture once on another thread loads them there instead: Qt keeps its plugins for the
// whole process, and readers on any thread share them.
namespace ImagePluginWarmUp {

void load();

} // namespace ImagePluginWarmUp
} // namespace bw
