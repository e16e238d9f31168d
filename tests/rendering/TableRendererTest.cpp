/*
 * Checks how a table of styled cells is laid out, drawn, cached and forgotten. columnWidths shares
 * the room among columns, render turns the rows into a numbered picture, and image returns a
 * drawing for that number, which the tests paint on white and search for dark pixels. The
 * ImageStore given to the renderer answers the same URLs with finished bitmaps for as long as the
 * renderer lives. Cached pictures count against a byte budget, and asking for one keeps it from
 * being dropped first.
 */
#include "rendering/TableRenderer.h"

#include "platform/Font.h"
#include "rendering/ImageStore.h"
#include "support/TestOutput.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace bw;

namespace {

using Rows = std::vector<std::vector<AttributedText>>;

// The text is black so that it falls well under the darkness limit used by inkColumns.
AttributedText cell(const QString& text, const QFont& font = Font::system(13))
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = Qt::black;
    return AttributedText(text, attributes);
}

// Rows may differ in length, which the tests use for rows with missing cells.
Rows rows(std::initializer_list<std::initializer_list<const char*>> texts)
{
    Rows result;
    for (const auto& row : texts) {
        auto& cells = result.emplace_back();
        for (const char* text : row)
            cells.push_back(cell(QString::fromUtf8(text)));
    }
    return result;
}

// Paints without scaling, one pixel to a point, so that layout positions in points can be used
// directly as pixel positions.
QImage draw(const TableRenderer::Drawing& drawing, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawing.draw(painter);
    return image;
}

// The leftmost and rightmost columns holding dark ink between two rows of the image.
std::pair<int, int> inkColumns(const QImage& image, int top, int bottom)
{
    // With no ink in the band these starting values come back unchanged, so a right edge of -1
    // means empty. Pure red has a grey value of 87 and counts as dark, so a band meant for text
    // must keep clear of the red rule.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

const TableRenderer::Spacing spacing{20, 6};

} // namespace

TEST(TableRenderer, ColumnWidthsShareTheRoomLeftByTheLongestWords)
{
    // In a monospaced font each width is a multiple of one advance, so the expected values can be
    // counted in characters. The large size makes rounding small beside them.
    const QFont font = Font::monospacedSystem(100);
    const qreal a = QFontMetricsF(font).horizontalAdvance(u'x');
    // Natural widths of 10 and 30 characters, longest words of 4 and 6.
    const Rows table{{cell("xxxx xxx x", font), cell("xxxxxx xxxxxx xxxxxx xxxxxx xx", font)}};
    // Each column first gets its longest word, and the rest is shared by how much more each one
    // wants. At 25 characters the words take 4 + 6, and the remaining 15 are split 6 to 24, giving
    // 4 + 3 = 7 and 6 + 12 = 18. A gutter is taken off before sharing. At 0 the two columns still
    // get 40 points, split 4 to 6 into 16 and 24.
    const struct {
        qreal width;
        qreal gutter;
        std::vector<qreal> expected;
    } cases[] = {
        {25 * a, 0, {7 * a, 18 * a}},
        {25 * a + 50, 50, {7 * a, 18 * a}},
        {40 * a, 0, {10 * a, 30 * a}},
        // Below the longest words, all columns shrink alike.
        {5 * a, 0, {2 * a, 3 * a}},
        // Never under 20 points a column on average.
        {0, 0, {4 * a * 40 / (10 * a), 6 * a * 40 / (10 * a)}},
    };
    for (const auto& c : cases) {
        const std::vector<qreal> widths = TableRenderer::columnWidths(table, 2, c.width, c.gutter);
        // Stops here on a wrong count, since the loop below indexes both columns.
        ASSERT_EQ(widths.size(), 2u);
        for (size_t j = 0; j < 2; ++j)
            EXPECT_NEAR(widths[j], c.expected[j], 1.5) << "width " << c.width << " column " << j;
    }
}

TEST(TableRenderer, CachesByWholeWidthAndNeverReusesANumber)
{
    ImageStore pictures;
    TableRenderer renderer(pictures);
    const Rows table = rows({{"a", "b"}, {"1", "2"}});
    // Widths are cut to whole points for the cache: 600.4 and 600.9 both count as 600, while 601.2
    // is a new picture.
    const auto first = renderer.render(table, {}, 600.4, spacing, Qt::gray, "k");
    const auto same = renderer.render(table, {}, 600.9, spacing, Qt::gray, "k");
    const auto wider = renderer.render(table, {}, 601.2, spacing, Qt::gray, "k");
    // The caller's key is part of the identity, so another key gets its own number even for the
    // same rows and width.
    const auto otherKey = renderer.render(table, {}, 600.4, spacing, Qt::gray, "other");
    ASSERT_TRUE(first && same && wider && otherKey);
    EXPECT_EQ(first->url, QUrl("brellonwick-table:/1"));
    EXPECT_EQ(*same, *first);
    EXPECT_EQ(wider->url, QUrl("brellonwick-table:/2"));
    EXPECT_EQ(otherKey->url, QUrl("brellonwick-table:/3"));

    EXPECT_TRUE(renderer.image(first->url));
    // The next number not yet used, a number under another scheme, and 0, which lies below the
    // first number given out.
    for (const char* url : {"brellonwick-table:/4", "brellonwick-math:/1", "brellonwick-table:/0"})
        EXPECT_FALSE(renderer.image(QUrl(url))) << url;
}

TEST(TableRenderer, ForgetsThePicturesUsedLongestAgoPastItsBudget)
{
    const Rows table = rows({{"header one", "header two"}, {"some body text", "more body text"}});
    ImageStore measuringPictures;
    TableRenderer measuring(measuringPictures);
    ASSERT_TRUE(measuring.render(table, {}, 300, spacing, Qt::gray, "k"));
    // Measured with a separate renderer instead of written as a number, because the bytes depend
    // on the font's metrics. It leaves room for about five of the forty pictures drawn below.
    const qint64 budget = 5 * measuring.usedBytes();
    ImageStore pictures;
    TableRenderer renderer(pictures, budget);
    std::vector<QUrl> urls;
    for (int width = 300; width < 340; ++width) {
        const auto rendered = renderer.render(table, {}, width, spacing, Qt::gray, "k");
        ASSERT_TRUE(rendered);
        urls.push_back(rendered->url);
        // Shown once, so that its bitmap is kept while the picture is.
        EXPECT_TRUE(pictures.image(rendered->url));
        // Keep the first picture in use: it must outlive the ones drawn after it.
        EXPECT_TRUE(renderer.image(urls.front()));
    }
    EXPECT_LE(renderer.usedBytes(), budget);
    // The second picture was not asked for again after its own turn, so it is among the first to
    // go, although the older first one stays.
    EXPECT_FALSE(renderer.image(urls[1]));
    EXPECT_FALSE(pictures.image(urls[1])) << "a forgotten picture's bitmap goes with it";
    EXPECT_TRUE(renderer.image(urls.back()));

    // Drawn again after being forgotten: a new number, never one handed out before.
    const auto again = renderer.render(table, {}, 301, spacing, Qt::gray, "k");
    ASSERT_TRUE(again);
    // Width 301 was number 2 the first time. Forty pictures have been drawn since the start, so it
    // now becomes number 41, and an old URL can never show a different picture.
    EXPECT_EQ(again->url, QUrl("brellonwick-table:/" + QString::number(urls.size() + 1)));
}

TEST(TableRenderer, RefusesNothingToDrawAndPicturesTooLarge)
{
    ImageStore pictures;
    TableRenderer renderer(pictures);
    EXPECT_FALSE(renderer.render({}, {}, 500, spacing, Qt::gray, "empty"));
    // Rows that exist but hold no cells count as nothing to draw, just like no rows at all.
    EXPECT_FALSE(renderer.render({{}, {}}, {}, 500, spacing, Qt::gray, "no cells"));

    Rows tall;
    for (int i = 0; i < 1700; ++i)
        tall.push_back({cell("row")});
    EXPECT_FALSE(renderer.render(tall, {}, 500, spacing, Qt::gray, "tall"));
    // A refused table must not leave a picture behind under the first number.
    EXPECT_FALSE(renderer.image(QUrl("brellonwick-table:/1")));
}

TEST(TableRenderer, DrawsRowsWithTheRuleUnderTheHeaderAndAlignedColumns)
{
    ImageStore pictures;
    TableRenderer renderer(pictures);
    const QColor rule(255, 0, 0);
    // Rounded up to whole points, as the expected row positions below are built from it.
    const qreal line = std::ceil(Font::lineHeight(Font::system(13)));

    const auto header = renderer.render(rows({{"only", "header"}}), {}, 500, spacing, rule, "header");
    ASSERT_TRUE(header);
    // A header alone takes one line and one row gap.
    EXPECT_NEAR(header->size.height(), line + spacing.rowGap, 2);

    // The short cell sits at its column's right edge, the centred one in the middle; the
    // missing cell of the short row leaves its place empty.
    const Rows table = rows({{"left", "a long right column", "centre"}, {"x", "y", "z"}, {"only"}});
    const auto rendered = renderer.render(
        table, {std::nullopt, TextAlignment::right, TextAlignment::center}, 1000, spacing, rule, "aligned");
    ASSERT_TRUE(rendered);
    const auto picture = renderer.image(rendered->url);
    ASSERT_TRUE(picture);
    const QImage image = draw(*picture, rendered->size.toSize());
    image.save(test::outputPath("table-renderer.png"));

    // The same widths the drawing uses, worked out again to find where each column starts. Cutting
    // the positions to whole pixels is one reason for the tolerances below.
    const std::vector<qreal> widths = TableRenderer::columnWidths(table, 3, 1000, spacing.gutter);
    const int second = int(widths[0] + spacing.gutter);
    const int third = int(second + widths[1] + spacing.gutter);
    EXPECT_EQ(rendered->size.width(), std::ceil(widths[0] + widths[1] + widths[2] + 2 * spacing.gutter));
    EXPECT_NEAR(rendered->size.height(), 3 * line + 3 * spacing.rowGap, 3);

    // The header line is followed by two row gaps, with the rule a quarter of the way into them.
    // The first body row starts after both, so this band holds its text and not the rule.
    const int bodyTop = int(line + 2 * spacing.rowGap);
    const int bodyBottom = int(2 * line + 2 * spacing.rowGap);
    const QImage secondColumn = image.copy(second, 0, int(widths[1]), image.height());
    EXPECT_NEAR(inkColumns(secondColumn, bodyTop, bodyBottom).second, secondColumn.width() - 1, 2);
    const QImage thirdColumn = image.copy(third, 0, int(widths[2]), image.height());
    const auto [zLeft, zRight] = inkColumns(thirdColumn, bodyTop, bodyBottom);
    // Centred ink leaves equal margins, so its left and right edges add up to about the column's
    // width: in a column 40 wide, ink from 17 to 22 gives 39.
    EXPECT_NEAR(zLeft + zRight, thirdColumn.width(), 3);

    const int ruleY = int(line + spacing.rowGap * 0.5);
    // Sampled halfway across the picture, which shows that the rule has its exact colour and is
    // not confined to the first column.
    EXPECT_EQ(image.pixelColor(image.width() / 2, ruleY), rule);
    // The last row starts after two lines and three gaps. It has only one cell, so the second
    // column must hold no ink from there down.
    EXPECT_EQ(inkColumns(secondColumn, int(2 * line + 3 * spacing.rowGap), image.height()).second, -1);
}

TEST(TableRenderer, ItsPictureStoreAnswersItsURLsAsBitmapsWhileItLives)
{
    ImageStore pictures;
    ImageStore otherPictures;
    // Made again in the same place for another store, a renderer the first one still called
    // would answer for it.
    std::optional<TableRenderer> renderer;
    renderer.emplace(pictures);
    const Rows table = rows({{"a", "b"}, {"1", "2"}});
    const auto rendered = renderer->render(table, {}, 600, spacing, Qt::gray, "k");
    ASSERT_TRUE(rendered);
    const std::optional<Picture> picture = pictures.image(rendered->url);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size, rendered->size);
    // The bitmap holds more pixels than the size in points by the fixed scale, while the picture's
    // own size stays in points.
    EXPECT_EQ(picture->image.size(), (rendered->size * TableRenderer::bitmapScale).toSize());
    // Equal cache keys mean that both images share the same pixel data, so the second request did
    // not make a new bitmap.
    EXPECT_EQ(pictures.image(rendered->url)->image.cacheKey(), picture->image.cacheKey())
        << "a table shown again is not drawn again";
    EXPECT_FALSE(otherPictures.image(rendered->url));

    // The old renderer is destroyed before the new one is built in its place, so the first store
    // must have let go of it by then.
    renderer.emplace(otherPictures);
    // The fresh renderer gives the same URL again, so the first store's empty answer below cannot
    // be put down to an unfamiliar number.
    ASSERT_EQ(renderer->render(table, {}, 600, spacing, Qt::gray, "k"), rendered);
    EXPECT_TRUE(otherPictures.image(rendered->url));
    EXPECT_FALSE(pictures.image(rendered->url)) << "a renderer gone answers nothing";
}
