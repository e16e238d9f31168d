#include "export/screenplay/ScreenplayPagesPainter.h"

#include "styling/theme/ScreenplayType.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The lowest inked row of the image, in points, at the given pixels per point.
double lowestInk(const QImage& image, double scale)
{
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return (y + 1) / scale;
    return -1;
}

// A row's y is the top of its text; Qt draws at the baseline, one ascent lower.
TEST(ScreenplayPagesPainter, DrawsALineWithItsBaselineOneAscentBelowItsTop)
{
    QFont font = ScreenplayType::font(12, false, false);
    font.setPixelSize(12);
    const ScreenplayPagesPainter pagesPainter;
    EXPECT_DOUBLE_EQ(pagesPainter.ascent(), QFontMetricsF(font).ascent());

    ScreenplayPages::Page page;
    page.rows.push_back({0, {0, ScreenplayPages::cells(u"HHH"), {}}});
    const double scale = 10;
    QImage image(int(160 * scale), int(100 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    pagesPainter.paint(painter, page);
    painter.end();
    EXPECT_NEAR(lowestInk(image, scale), 72 - 2.9 + pagesPainter.ascent(), 0.2);
}

} // namespace
} // namespace bw
