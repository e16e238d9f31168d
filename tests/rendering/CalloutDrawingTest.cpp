/*
 * Checks the frames, strips, arrows and quote bars drawn behind text by painting them on a
 * transparent image and reading back the alpha. Scene lays out one fixed text, and the expected
 * positions are computed from that layout, so they hold for whatever line heights the font gives.
 * Ranges are character offsets into the shared text, so editing it means revisiting them.
 */
#include "rendering/CalloutDrawing.h"

#include "layout/TextLayout.h"
#include "platform/Font.h"
#include "platform/SystemAppearance.h"
#include "support/TestOutput.h"
#include "text/AttributedText.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace bw;
using MarkdownExtensions::CalloutTint;

namespace {

const QString kText = QStringLiteral("> [!tip] Title\n> body line\n\nafter\n> one\n>> two\n> three\n");
// Characters 0 to 25 are the first two lines without the line break at 26. The empty last field
// makes this a framed callout; a number there, as in the quote test, gives a bar at that offset
// instead.
const CalloutBox kCallout{{0, 26}, CalloutTint::green, false, std::nullopt};
const QPointF kOrigin(20, 30);

// The layout keeps a pointer to the text, so the text must be declared first: members are built in
// order and destroyed in reverse.
struct Scene {
    AttributedText text{kText, [] {
                            TextAttributes a;
                            a.font = Font::system(16);
                            return a;
                        }()};
    TextLayout layout{&text};

    explicit Scene(qreal width = 400) { layout.setContainerWidth(width); }

    QImage paint(const std::vector<CalloutBox>& boxes, const CalloutDrawing::DrawOptions& options) const
    {
        // 480 leaves 20 before and 60 after the 400 wide container, and the height leaves the same
        // gap below the text as above it, so drawing that spills over the edges is still captured.
        QImage image(480, int(layout.height() + 2 * kOrigin.y()), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        CalloutDrawing::draw(painter, boxes, layout, kOrigin, options);
        return image;
    }
};

// toPoint() rounds to the nearest pixel; the point must lie inside the image.
int alphaAt(const QImage& image, QPointF point)
{
    return qAlpha(image.pixel(point.toPoint()));
}

// Gives 0 when the area lies outside the image, as the loops then have nothing to visit.
int strongestAlpha(const QImage& image, const QRectF& area)
{
    int strongest = 0;
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    return strongest;
}

} // namespace

TEST(CalloutDrawing, FrameFollowsTheLinesOfTheBox)
{
    const Scene scene;
    const auto frame = CalloutDrawing::rect(kCallout, scene.layout, kOrigin);
    ASSERT_TRUE(frame);
    const QRectF first = scene.layout.lineFragment(0).rect;
    // Character 25 is the last one of the callout, so this is the line its frame must reach.
    const QRectF last = scene.layout.lineFragment(25).rect;
    const qreal padding = scene.layout.lineFragmentPadding();
    EXPECT_DOUBLE_EQ(frame->left(), kOrigin.x() + padding - 2);
    EXPECT_DOUBLE_EQ(frame->top(), kOrigin.y() + first.top() - 8);
    // The frame reaches 2 beyond the text on either side, hence the 4.
    EXPECT_DOUBLE_EQ(frame->width(), 400 - 2 * padding + 4);
    EXPECT_DOUBLE_EQ(frame->bottom(), kOrigin.y() + last.bottom() + 8);
    // Makes sure the range really spans two lines; on a single line the bottom edge would prove
    // little.
    EXPECT_GT(last.top(), first.top());

    const Scene wide(50000);
    // The text width is capped at 10000 however wide the container, and the 2 on either side make
    // 10004.
    EXPECT_DOUBLE_EQ(CalloutDrawing::rect(kCallout, wide.layout, kOrigin)->width(), 10004);
}

TEST(CalloutDrawing, BoxesWithoutLaidOutCharactersHaveNoFrame)
{
    const Scene scene;
    // An empty range, one that starts inside the 55 characters but ends at 63, and one that starts
    // past the end. The second shows that a range only partly in the text gets no frame, not a
    // shortened one.
    for (const TextRange range : {TextRange{0, 0}, TextRange{kText.size() - 2, 10}, TextRange{500, 3}}) {
        CalloutBox box = kCallout;
        box.range = range;
        EXPECT_EQ(CalloutDrawing::rect(box, scene.layout, kOrigin), std::nullopt) << range.location;
        EXPECT_EQ(CalloutDrawing::arrowArea(box, scene.layout, kOrigin), std::nullopt) << range.location;
        EXPECT_EQ(scene.paint({box}, {}), scene.paint({}, {})) << range.location;
    }
}

TEST(CalloutDrawing, PaintsFillStripAndArrowDimmedOutsideTheFocus)
{
    const Scene scene;
    const QRectF frame = *CalloutDrawing::rect(kCallout, scene.layout, kOrigin);
    const QRectF arrow = *CalloutDrawing::arrowArea(kCallout, scene.layout, kOrigin);
    // Left of the middle and just above the bottom edge, clear of the strip and the arrow, so only
    // the fill is measured.
    const QPointF fill(frame.center().x() - 60, frame.bottom() - 3);
    const QPointF strip(frame.left() + 1.5, frame.center().y());

    // k is the factor expected on each opacity. With 0.4 the fill falls from an alpha of about 31
    // to about 12, and the strip over it from about 210 to about 90.
    const struct {
        bool dimmed;
        bool arrows;
        qreal k;
    } cases[] = {{false, true, 1}, {true, true, 0.4}, {false, false, 1}};
    for (const auto& c : cases) {
        CalloutDrawing::DrawOptions options;
        options.dimmed = [&](TextRange) { return c.dimmed; };
        options.dimOpacity = 0.4;
        options.arrows = c.arrows;
        const QImage image = scene.paint({kCallout}, options);
        EXPECT_NEAR(alphaAt(image, fill), 255 * 0.12 * c.k, 2) << c.dimmed;
        // The strip is painted over the fill.
        EXPECT_NEAR(alphaAt(image, strip), 255 * (1 - (1 - 0.12 * c.k) * (1 - 0.8 * c.k)), 2) << c.dimmed;
        // With arrows off, the strongest alpha left in this area is that of the fill.
        const int arrowAlpha = strongestAlpha(image, arrow);
        if (c.arrows)
            EXPECT_GT(arrowAlpha, 255 * 0.5 * c.k) << c.dimmed;
        else
            EXPECT_NEAR(arrowAlpha, 255 * 0.12, 2);
        // The rounded corner stays clear.
        EXPECT_EQ(alphaAt(image, frame.topLeft() + QPointF(0.5, 0.5)), 0);
    }
    // The arrow sits at the right end of the first line.
    EXPECT_DOUBLE_EQ(arrow.right(), frame.right());
    EXPECT_NEAR(arrow.center().y(), kOrigin.y() + scene.layout.lineFragment(0).usedRect.center().y(), 0.01);
}

TEST(CalloutDrawing, QuoteBarsPerLevelWithoutArrows)
{
    const Scene scene;
    const qsizetype one = kText.indexOf(u"> one");
    const qsizetype two = kText.indexOf(u">> two");
    // From "> one" up to but not including the final line break: 20 characters over three lines.
    const CalloutBox outer{{one, kText.size() - 1 - one}, CalloutTint::gray, false, qreal(4)};
    // Covers just the line ">> two", so this second bar must not show beside the lines around it.
    const CalloutBox inner{{two, 6}, CalloutTint::gray, false, qreal(24)};
    const QImage image = scene.paint({outer, inner}, {});

    const qreal x0 = kOrigin.x() + scene.layout.lineFragmentPadding();
    const qreal oneY = kOrigin.y() + scene.layout.lineFragment(one).rect.center().y();
    const qreal twoY = kOrigin.y() + scene.layout.lineFragment(two).rect.center().y();
    // Bars start at their offset from the text's left padding; 1.5 further in falls within the
    // bar.
    EXPECT_NEAR(alphaAt(image, {x0 + 4 + 1.5, oneY}), 255 * 0.45, 2);
    EXPECT_NEAR(alphaAt(image, {x0 + 4 + 1.5, twoY}), 255 * 0.45, 2);
    EXPECT_EQ(alphaAt(image, {x0 + 24 + 1.5, oneY}), 0);
    EXPECT_NEAR(alphaAt(image, {x0 + 24 + 1.5, twoY}), 255 * 0.45, 2);
    // Nothing drawn at the right, where a callout's arrow would be.
    EXPECT_EQ(strongestAlpha(image, QRectF(kOrigin.x() + 300, 0, 100, image.height())), 0);
    EXPECT_EQ(CalloutDrawing::arrowArea(outer, scene.layout, kOrigin), std::nullopt);

    // A picture for a person to look at, with the text painted over the boxes; nothing about it is
    // asserted. The painter is ended before saving.
    QImage review(image.size(), QImage::Format_ARGB32);
    review.fill(Qt::white);
    QPainter painter(&review);
    CalloutDrawing::draw(painter, {kCallout, outer, inner}, scene.layout, kOrigin, {});
    scene.layout.paint(painter, kOrigin, review.rect());
    painter.end();
    review.save(test::outputPath(QStringLiteral("callout-drawing.png")));
}

TEST(CalloutDrawing, TintColours)
{
    // There is no system cyan in use here: the cyan tint is drawn in the system teal.
    EXPECT_EQ(CalloutDrawing::colour(CalloutTint::cyan, false),
        SystemAppearance::color(SystemAppearance::SystemColor::teal, false));
    EXPECT_EQ(CalloutDrawing::colour(CalloutTint::gray, true),
        SystemAppearance::color(SystemAppearance::SystemColor::gray, true));
    EXPECT_NE(CalloutDrawing::colour(CalloutTint::blue, false), CalloutDrawing::colour(CalloutTint::purple, false));
}
