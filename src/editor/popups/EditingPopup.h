#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QVBoxLayout;
class QWidget;

namespace bw {

// The link and comment popups: a fixed width, 16 px margins, deleted once closed, centred under
// the text they concern and kept on the screen.
namespace EditingPopup {

inline constexpr int margin = 16;

// Makes the popup's column of rows.
QVBoxLayout* setUp(QWidget& popup, int width, int rowSpacing);

// The popup's top-left for an anchor in global coordinates on the given screen area.
QPoint topLeft(const QRect& anchor, QSize popup, const QRect& screen);
// Sizes the popup to its contents and shows it under the anchor.
void show(QWidget& popup, const QRect& anchor);

} // namespace EditingPopup
} // namespace bw
