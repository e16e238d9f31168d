#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

namespace bw {

// The Timer item's pictures: a clock while the timer is idle, and otherwise a ring with a wedge
// for the share of the time that remains.
namespace CountdownIcon {

constexpr int side = 16;

QIcon clock(const QColor& tint);
// A template: drawn in opaque black on clear, for the toolbar to tint. Starts at twelve o'clock
// and shrinks clockwise as the time runs out.
QImage wedge(double fraction, qreal devicePixelRatio = 1);
QIcon wedgeIcon(double fraction, const QColor& tint);

} // namespace CountdownIcon
} // namespace bw
