#pragma once

class QPainter;
class QPalette;
class QRect;

namespace bw {

// The glass look of the controls over the page: the window colour at partial opacity in a capsule,
// edged with a hairline.
namespace GlassCapsule {

void paint(QPainter& painter, const QRect& rect, const QPalette& palette);

} // namespace GlassCapsule
} // namespace bw
