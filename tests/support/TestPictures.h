#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace bw::test {

// A PNG of one colour that states its resolution.
QByteArray pngBytes(QSize pixels, QColor colour = Qt::red, int dotsPerInch = 72);
// A GIF of 1 × 1 frames.
QByteArray gif(int frames);
QByteArray twoFrameGif();
// A one-page PDF whose page has that size in points.
bool writePdf(const QString& path, QSizeF pagePoints);
// A short MPEG-4 video at 25 frames a second, turned by the display rotation (degrees,
// counter-clockwise) its track states. Its grey frames grow lighter from one to the next, from
// luma 16 to 216; with a colour, every frame is of that colour.
bool writeVideo(const QString& path, QSize pixels, int rotation, int frames = 2, QColor colour = {});
bool writeFile(const QString& path, const QByteArray& bytes);

} // namespace bw::test
