/*
 * Checks where the text column goes and what the canvas does with it. The sums are tested first on
 * their own, as a table of inputs and results without a canvas. The other tests set a width with
 * updateMeasureInset() and then read the origin, column width and height, or paint into an image
 * and look for ink. The printing mode is used where the text should start at the very top, which
 * lets a 100 pixel high image hold it.
 */
#include "canvas/ColumnGeometry.h"
#include "canvas/TextCanvas.h"

#include "layout/TextLayout.h"
#include "text/AttributedText.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace bw {
namespace {

// One row of the table. In the expected value the first number is the inset at the side, the
// second the room above the text and the third the room below.
struct GeometryCase {
    const char* name;
    ColumnGeometry::Input input;
    ColumnGeometry expected;
};

class ColumnGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ColumnGeometryTable, CentresTheColumnAndSetsTheRoom)
{
    // Compares the whole result, so a row fails if any of its three numbers is off.
    EXPECT_EQ(ColumnGeometry::compute(GetParam().input), GetParam().expected);
}

// With a column of 580 in a view of 1000 each side gets (1000 - 580) / 2 = 210. In a view of 600
// that would be 10, so the minimum of 40 is used. The room below is half the height, 400 of 800,
// but no less than 60. The printing row has the typewriter flag on as well, which shows that
// printing overrides it.
INSTANTIATE_TEST_SUITE_P(Cases, ColumnGeometryTable,
    ::testing::Values(
        // Narrow view: the minimum padding wins.
        GeometryCase{"narrow", {600, 800, 580, 40, 60, false, false}, {40, 60, 400}},
        GeometryCase{"wide", {1000, 800, 580, 40, 60, false, false}, {210, 60, 400}},
        // Half of an odd surplus rounds half away from zero.
        GeometryCase{"oddSurplus", {1001, 800, 580, 40, 60, false, false}, {211, 60, 400}},
        GeometryCase{"typewriter", {1000, 800, 580, 40, 60, false, true}, {210, 400, 400}},
        // A short view still keeps the padding above in typewriter mode and below in any mode.
        GeometryCase{"shortTypewriter", {1000, 100, 580, 40, 60, false, true}, {210, 60, 60}},
        GeometryCase{"printing", {1000, 800, 580, 40, 60, true, true}, {210, 0, 0}},
        GeometryCase{"noScrollView", {1000, 0, 580, 40, 60, false, false}, {210, 60, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

class TextCanvasTest : public ::testing::Test {
protected:
    // The layout points to the text and the canvas uses the layout, so the three must be declared
    // in this order.
    AttributedText text{QStringLiteral("One line of text.\nAnother line.")};
    TextLayout layout{&text};
    TextCanvas canvas{layout};
};

TEST_F(TextCanvasTest, PrintingCanvasStartsAtTheTopWithNoRoomBelow)
{
    // Set before the width, so that the margins are worked out for printing.
    canvas.isPrinting = true;
    canvas.updateMeasureInset(canvas.theme.contentWidth() + 100, 800);
    EXPECT_EQ(canvas.textContainerOrigin().y(), 0);
    EXPECT_EQ(canvas.bottomRoom(), 0);
    // With no room above or below, the document is exactly as high as its text.
    EXPECT_DOUBLE_EQ(canvas.documentHeight(), layout.estimatedHeight());
}

TEST_F(TextCanvasTest, ReportsColumnWidthOnlyWhenItMovesMoreThanHalfAPoint)
{
    const qreal width = canvas.theme.contentWidth() + 400;
    EXPECT_TRUE(canvas.updateMeasureInset(width, 800));
    const qreal column = canvas.columnWidth();
    EXPECT_DOUBLE_EQ(column, layout.containerWidth() - 2 * layout.lineFragmentPadding());
    // Wider than the measure, the column keeps its width however the view grows.
    EXPECT_FALSE(canvas.updateMeasureInset(width + 40, 800));
    // Narrower than the measure plus padding, the column follows the view.
    const qreal narrow = canvas.theme.contentWidth();
    EXPECT_TRUE(canvas.updateMeasureInset(narrow, 800));
    // A change of 0.4 is under the threshold and is not reported, while 2 points more than the
    // narrow width is over it.
    EXPECT_FALSE(canvas.updateMeasureInset(narrow + 0.4, 800));
    EXPECT_TRUE(canvas.updateMeasureInset(narrow + 2, 800));
}

TEST_F(TextCanvasTest, PaintsTheTextWithoutAWindow)
{
    canvas.isPrinting = true;
    canvas.updateMeasureInset(400);
    QImage image(400, 100, QImage::Format_ARGB32);
    QPainter painter(&image);
    canvas.paint(painter, QRectF(0, 0, 400, 100));
    // Ends the painting before the pixels are read.
    painter.end();
    const QColor background = canvas.theme.backgroundColor;
    int inked = 0;
    // QColor drops the alpha of the pixel value it is made from, so the comparison with the
    // background is by colour.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += QColor(image.pixel(x, y)) != background;
    EXPECT_GT(inked, 50);
}

// The columns where red, the spelling mark, is drawn.
std::pair<int, int> redSpan(const QImage& image)
{
    // Starts as an empty span, the left edge past the image and the right one before it. If no red
    // is found, the right edge stays at -1, which the caller tests for.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c(image.pixel(x, y)); c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

TEST_F(TextCanvasTest, UnderlinesSpellingMarksOfTheOverlayOnly)
{
    canvas.isPrinting = true;
    canvas.updateMeasureInset(400);
    // The overlay holds only a pointer to the marks. They are this function's own copy and live
    // until it returns, so the painting has to happen in here.
    const auto paint = [this](std::vector<TextRange> marks) {
        QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        TextCanvas::Overlay overlay;
        overlay.spellingMarks = &marks;
        canvas.paint(painter, QRectF(0, 0, 400, 100), overlay);
        painter.end();
        return image;
    };
    EXPECT_EQ(redSpan(paint({})).second, -1);
    // "line" in the first line: under that word, not under "One" before it.
    const auto [left, right] = redSpan(paint({{4, 4}}));
    // The layout's rectangle is moved by the origin to compare it with pixels. The 2 points of
    // slack allow for the shape of the mark and its soft edges.
    const QRectF word = layout.boundingRect({4, 4}).translated(canvas.textContainerOrigin());
    EXPECT_NEAR(left, word.left(), 2);
    EXPECT_NEAR(right, word.right(), 2);
}

} // namespace
} // namespace bw
