/*
 * Checks the toolbar's icons by their pixels: a tint must colour the drawing at several sizes, and
 * the disabled mode must look different from the normal one.
 */
#include "app/toolbar/ToolbarIcons.h"

#include <QColor>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Every pixel drawn strongly enough to carry a colour carries the tint's (the premultiplied
// edges round it a little); answers how many there are.
int tintedPixels(const QImage& image, const QColor& tint)
{
    int strong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // One premultiplied step at alpha 64 is about 255 / 64, or 4 levels of colour, which
            // is the tolerance below. Fainter pixels could stray further from the tint, so they
            // are left out.
            if (pixel.alpha() < 64)
                continue;
            ++strong;
            EXPECT_NEAR(pixel.red(), tint.red(), 4) << x << "," << y;
            EXPECT_NEAR(pixel.green(), tint.green(), 4) << x << "," << y;
            EXPECT_NEAR(pixel.blue(), tint.blue(), 4) << x << "," << y;
        }
    }
    return strong;
}

TEST(ToolbarIcons, OurDrawingsAreTintedAtEverySizeAsked)
{
    const QColor tint(200, 30, 60);
    const QIcon icon = ToolbarIcons::icon(QStringLiteral("find"), QString(), tint);
    for (const int side : {16, 24, 32}) {
        SCOPED_TRACE(side);
        const QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(side, side));
        // At side 16 this asks for at least 17 strong pixels, so a blank pixmap cannot pass for
        // want of pixels to compare.
        EXPECT_GT(tintedPixels(image, tint), side);
    }
}

TEST(ToolbarIcons, ADisabledButtonShowsTheStylesVariant)
{
    const QColor tint(200, 30, 60);
    const QIcon icon = ToolbarIcons::icon(QStringLiteral("share"), QString(), tint);
    const QImage normal = icon.pixmap(16, 16).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), normal.size());
    // Images of different formats compare unequal whatever they show, so both are brought to one
    // format first.
    EXPECT_NE(disabled.convertToFormat(QImage::Format_ARGB32), normal.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
} // namespace bw
