/*
 * Checks how PaintAreas::of turns a paint region into the rectangles to draw: the region's own
 * rectangles in some cases, the one rectangle that bounds them in others.
 */
#include "editor/view/PaintAreas.h"

#include <gtest/gtest.h>

namespace bw {
namespace {

TEST(PaintAreas, FewRectanglesFarApartAreDrawnEachAloneAndAnythingElseAsOne)
{
    const QRect caretLines(0, 660, 880, 70);
    const QRect corner(16, 16, 32, 32);
    const QRect status(580, 720, 300, 28);
    QRegion many;
    // The `<=` makes mostApart + 1 squares, and gaps of 90 pixels keep QRegion from merging them.
    for (int i = 0; i <= PaintAreas::mostApart; ++i)
        many += QRect(0, i * 100, 10, 10);

    const struct {
        const char* name;
        QRegion region;
        std::vector<QRect> drawn;
    } cases[] = {
        {"nothing", QRegion(), {}},
        {"one rectangle", QRegion(caretLines), {caretLines}},
        {"a corner and a line far below it", QRegion(corner) + status, {corner, status}},
        {"two lines that fill what bounds them", QRegion(0, 0, 500, 20) + QRect(0, 20, 400, 20),
            {QRect(0, 0, 500, 40)}},
        {"more rectangles than are drawn apart", many, {many.boundingRect()}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaintAreas::of(c.region), c.drawn) << c.name;
}

} // namespace
} // namespace bw
