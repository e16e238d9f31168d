/*
 * Checks how the styler treats Markdown tables: one too wide for its column becomes a picture over
 * its hidden source, while a narrower one stays text with a rule. The tests hand the context of a
 * StylingStores to a MarkdownStyler and run test::style, which returns placements, hidden ranges
 * and the attributed storage. Pictures are kept in those stores under the placement's URL, so a
 * lookup has to use the same stores object the styler was built with.
 */
#include "rendering/ImageStore.h"
#include "rendering/TableRenderer.h"
#include "styling/StylingStores.h"
#include "support/StylingHarness.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The table starts at index 8, after the six letters of Before and two newlines, so a caret at 2
// lies outside it.
const QString wideTable = QStringLiteral("Before\n\n"
                                         "| alpha | beta | gamma | delta | epsilon | zeta | eta | theta | iota |\n"
                                         "|---|---|---|---|---|---|---|---|--:|\n"
                                         "| **one** | two | three | four | five | six | seven | eight | nine |\n");

// Looks for an exact entry of hiddenRanges: a range that merely lies inside a longer hidden one
// gives false.
bool hides(const StylingResult& result, TextRange range)
{
    return std::find(result.hiddenRanges.begin(), result.hiddenRanges.end(), range) != result.hiddenRanges.end();
}

TEST(TableStyles, AWideTableAwayFromTheCaretIsOnePictureOverItsHiddenSource)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const qsizetype start = wideTable.indexOf(u'|');
    // Leaves out the final newline, so max() is size() - 1, the index of that newline.
    const TextRange source{start, wideTable.size() - 1 - start};

    const test::Styled styled = test::style(styler, wideTable, 2);
    ASSERT_EQ(styled.result.images.size(), 1u);
    const ImagePlacement& placement = styled.result.images.front();
    EXPECT_EQ(placement.range, source);
    EXPECT_TRUE(placement.url.toString().startsWith("brellonwick-table:/"));
    EXPECT_FALSE(placement.below);
    EXPECT_TRUE(hides(styled.result, source));
    // Rules belong to tables shown as text, so a table drawn as a picture must leave none.
    EXPECT_TRUE(styled.result.tableRules.empty());
    EXPECT_LE(placement.size.width(), test::stylingTheme().contentWidth() + 1);
    const auto picture = stores.tables.image(placement.url);
    ASSERT_TRUE(picture);
    QImage image(placement.size.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picture->draw(painter);
    painter.end();
    image.save(test::outputPath(QStringLiteral("table-styles-wide.png")));

    // Whoever draws placements finds it through the picture store, as a bitmap of twice its size.
    const std::optional<Picture> stored = stores.pictures.image(placement.url);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size, placement.size);
    EXPECT_EQ(stored->image.size(), (placement.size * 2).toSize());
    EXPECT_FALSE(stores.pictures.image(QUrl("brellonwick-table:/999999")));

    // The source's first line is as high as the picture; the others collapse.
    const auto firstLine = styled.storage.attributesAt(start).paragraphStyle;
    ASSERT_TRUE(firstLine);
    EXPECT_EQ(firstLine->maximumLineHeight, placement.size.height());
    // This index is the last pipe, so the check is on the table's last line; 0.01 is the height of
    // a collapsed line.
    EXPECT_EQ(styled.storage.attributesAt(source.max() - 1).paragraphStyle->maximumLineHeight, 0.01);

    // The unchanged table styled again reuses the renderer's picture.
    EXPECT_EQ(test::style(styler, wideTable, 2).result.images, styled.result.images);

    // A column too narrow for it, set by the editor, makes it a picture too.
    styler.columnWidth = 200;
    const test::Styled narrow = test::style(styler, wideTable, 2);
    ASSERT_EQ(narrow.result.images.size(), 1u);
    // A different URL means the first picture was not reused: a new column width calls for a new
    // one.
    EXPECT_NE(narrow.result.images.front().url, placement.url);
}

TEST(TableStyles, AWideTableShowsItsSourceWhileTheCaretIsInIt)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const qsizetype delimiter = wideTable.indexOf(QStringLiteral("|---"));
    // The positions are the first pipe, a dash of the delimiter line and the final newline. The
    // last equals the source's max(), so a caret just after the closing pipe still counts as
    // inside.
    for (const qsizetype caret : {wideTable.indexOf(u'|'), delimiter + 3, wideTable.size() - 1}) {
        const test::Styled styled = test::style(styler, wideTable, caret);
        EXPECT_TRUE(styled.result.images.empty()) << caret;
        EXPECT_EQ(styled.storage.attributesAt(delimiter).foregroundColor, styler.theme.codeCommentColor) << caret;
        EXPECT_EQ(styled.storage.attributesAt(delimiter - 2).foregroundColor, styler.theme.codeCommentColor) << caret;
    }
}

// The picture of the only wide table of a document styled whole, caret at the start.
QImage widePicture(const QString& text)
{
    // New stores on each call keep one call from being answered with another's picture, so equal
    // images mean equal drawing.
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const test::Styled styled = test::style(styler, text, 0);
    EXPECT_EQ(styled.result.images.size(), 1u);
    // EXPECT does not leave the function, and ASSERT cannot be used in one that returns a value,
    // so the empty case is checked before front() is read.
    if (styled.result.images.empty())
        return {};
    return stores.tables.bitmap(styled.result.images.front().url, 1).value_or(QImage());
}

TEST(TableStyles, AWideTablesCellsAreDrawnWithoutTheMarkupTheyHide)
{
    // The header is bold anyway, so a strong header cell draws as the plain one once its
    // asterisks are left out. Emphasis before the table leaves hidden entries of its own.
    const QString before = QStringLiteral("Some *emphasis* and **more** before.\n\n");
    QString strong = wideTable;
    strong.replace(QStringLiteral("| alpha |"), QStringLiteral("| **alpha** |"));
    const QImage plain = widePicture(before + wideTable);
    ASSERT_FALSE(plain.isNull());
    EXPECT_EQ(widePicture(before + strong), plain);
    EXPECT_EQ(widePicture(strong), plain);
}

TEST(TableStyles, ATableIsMeasuredInTheFontItIsStyledIn)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    styler.columnWidth = 300;
    const QString table = QStringLiteral("| name | count | place |\n|---|---|---|\n| apples | twelve | market |\n");
    // With no caret, an open table source cannot be the reason for a missing picture. Going from 8
    // to 30 and back to 8 points on one styler checks that a width measured in an earlier font is
    // not kept.
    const auto drawnAsPicture = [&](qreal points) {
        styler.theme.bodyFont.setPointSizeF(points);
        return !test::style(styler, table, std::nullopt).result.images.empty();
    };
    EXPECT_FALSE(drawnAsPicture(8));
    EXPECT_TRUE(drawnAsPicture(30));
    EXPECT_FALSE(drawnAsPicture(8));
}

TEST(TableStyles, LinesBeforeTheHeaderAreNoPartOfTheTable)
{
    StylingStores stores;
    MarkdownStyler styler(test::stylingTheme(), stores.context());
    const QString text = QStringLiteral("| x |\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    const test::Styled styled = test::style(styler, text, std::nullopt);
    ASSERT_EQ(styled.result.tableRules.size(), 1u);
    // The first line and its newline take indexes 0 to 5 and the header with its newline 6 to 15,
    // so the delimiter line begins at 16 and is 9 long.
    EXPECT_EQ(styled.result.tableRules.front().range, (TextRange{16, 9}));
    EXPECT_FALSE(hides(styled.result, {0, 2}));
    // The header's opening pipe and space are hidden, while the same two characters of the line
    // above stay visible.
    EXPECT_TRUE(hides(styled.result, {6, 2}));
}

} // namespace
} // namespace bw
