#pragma once

#include <QColor>

namespace bw::math {

// Display style sets a formula on its own line (large operators, limits above and below,
// full-size fractions); text style sets it inside a line.
enum class MathStyle { display, text };

// How one formula is to be typeset: its font size in points, its colour and its style.
struct MathRequest {
    qreal fontSize = 17;
    QColor colour = Qt::black;
    MathStyle style = MathStyle::text;
};

} // namespace bw::math
