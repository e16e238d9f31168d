/*
 * Styles one text with two stylers, each on its own StylingStores, and checks that pictures and
 * tables do not pass from one set to the other. The first styler runs alone, and the second set
 * must still be empty afterwards; only then does the second styler run and fill its own. Images
 * are told apart by the scheme of their URL.
 */
#include "styling/StylingStores.h"

#include "support/StylingHarness.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace bw {
namespace {

// A 40 by 20 picture encoded in memory, so that no file has to exist on disk.
QByteArray pngBytes()
{
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<ImagePlacement> placementWithScheme(const StylingResult& result, const QString& scheme)
{
    for (const ImagePlacement& placement : result.images)
        if (placement.url.scheme() == scheme)
            return placement;
    return std::nullopt;
}

// A picture registered with one set of stores, a display formula and a table too wide for the
// column: the styler of each set finds and fills only its own stores.
TEST(StylingStores, AStylerReadsAndFillsOnlyItsOwnStores)
{
    const QTemporaryDir folder;
    // Nothing is ever written to this path. The picture can only be found through the store it is
    // registered with, which is why the second styler must place no image for it.
    const QUrl picture = QUrl::fromLocalFile(folder.filePath(QStringLiteral("registered-only.png")));
    const QString text = QStringLiteral("![p](") + picture.toLocalFile()
        + QStringLiteral(")\n\n$$a+b$$\n\n"
                         "| alpha | beta | gamma | delta | epsilon | zeta | eta | theta | iota |\n"
                         "|---|---|---|---|---|---|---|---|---|\n"
                         "| one | two | three | four | five | six | seven | eight | nine |\n");

    StylingStores first;
    StylingStores second;
    first.pictures.registerPicture(pngBytes(), picture);
    MarkdownStyler firstStyler(test::stylingTheme(), first.context());
    MarkdownStyler secondStyler(test::stylingTheme(), second.context());

    const StylingResult firstResult = test::style(firstStyler, text).result;
    ASSERT_TRUE(placementWithScheme(firstResult, QStringLiteral("file")));
    const std::optional<ImagePlacement> formula = placementWithScheme(firstResult, QStringLiteral("brellonwick-math"));
    const std::optional<ImagePlacement> table = placementWithScheme(firstResult, QStringLiteral("brellonwick-table"));
    // Both are dereferenced from here on.
    ASSERT_TRUE(formula && table);
    EXPECT_TRUE(first.pictures.image(formula->url));
    EXPECT_TRUE(first.pictures.image(table->url));

    // These checks have to come before the second styler runs, since that run puts a table into
    // the second set.
    EXPECT_FALSE(second.pictures.image(picture));
    EXPECT_FALSE(second.pictures.image(formula->url));
    EXPECT_FALSE(second.pictures.image(table->url));
    EXPECT_EQ(second.tables.usedBytes(), 0);

    const StylingResult secondResult = test::style(secondStyler, text).result;
    EXPECT_FALSE(placementWithScheme(secondResult, QStringLiteral("file"))) << "the picture is only in the first";
    const std::optional<ImagePlacement> ownTable
        = placementWithScheme(secondResult, QStringLiteral("brellonwick-table"));
    ASSERT_TRUE(ownTable);
    EXPECT_TRUE(second.tables.image(ownTable->url));
    EXPECT_TRUE(second.pictures.image(ownTable->url));
}

} // namespace
} // namespace bw
