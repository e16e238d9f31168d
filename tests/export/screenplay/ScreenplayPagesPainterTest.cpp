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

// A page holding one row of text at the top of the text area, drawn at ten pixels to the point.
QImage drawnRow(const ScreenplayPagesPainter& pagesPainter, const QString& text)
{
    ScreenplayPages::Page page;
    page.rows.push_back({0, {0, ScreenplayPages::cells(text), {}}});
    const double scale = 10;
    QImage image(int(200 * scale), int(30 * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.translate(-100, -60);
    pagesPainter.paint(painter, page);
    return image;
}

// The first and last pixel columns where the image has ink the other one lacks; -1 for none. Any
// shade counts, so that a colour emoji does.
std::pair<int, int> inkNotIn(const QImage& image, const QImage& other)
{
    const QRgb white = qRgb(255, 255, 255);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixel(x, y) != white && other.pixel(x, y) == white) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

// Chinese and emoji come from fallback faces wider than a cell: the character after one is drawn
// beyond it, not over it. DejaVu Sans has the emoji; the Chinese shows it where a Chinese face is
// installed.
TEST(ScreenplayPagesPainter, DrawsTheCharacterAfterAWideOneBeyondIt)
{
    const ScreenplayPagesPainter pagesPainter;
    for (const QString& text : {QStringLiteral("张伟"), QStringLiteral("Ξαφνικά 😀.")}) {
        const QImage start = drawnRow(pagesPainter, text.chopped(1));
        QImage blank(start.size(), start.format());
        blank.fill(Qt::white);
        const int startEnds = inkNotIn(start, blank).second;
        const int lastBegins = inkNotIn(drawnRow(pagesPainter, text), start).first;
        EXPECT_GT(lastBegins, startEnds) << text.toStdString();
    }
}

} // namespace
} // namespace bw
