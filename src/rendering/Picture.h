#pragma once

#include <QImage>
#include <QSizeF>

namespace bw {

// A decoded picture and the size it is drawn at before any fitting, in points.
struct Picture {
    QImage image;
    QSizeF size;
};

} // namespace bw
