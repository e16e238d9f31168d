/*
 * Paints a TextCanvas into an off-screen image and checks it in two ways: by the rectangles the
 * canvas reports for formulas, pictures, page markers and carets, and by the colours of single
 * pixels. A test first loads its text, which also sets the theme, the red picture and the column
 * width, then hands the canvas its placements as character ranges, and then renders. The ranges
 * are counted by hand from the loaded string, so a change to a string means recounting the ranges,
 * sample points and line indexes that go with it. The white, blue, green and red set up here are
 * what the pixel checks look for.
 */
#include "canvas/TextCanvas.h"

#include "layout/TextLayout.h"
#include "rendering/ImageStore.h"
#include "support/TestOutput.h"
#include "text/AttributedText.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace bw {
namespace {

// The buffer writes straight into the byte array it points to, so the PNG is made in memory and no
// file is touched.
QByteArray png(QColor colour)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two 1 × 1 frames, both red.
QByteArray redTwoFrameGif()
{
    const QByteArray header = QByteArray::fromHex("474946383961010001008000"
                                                  "00ff0000000000");
    const QByteArray frame = QByteArray::fromHex("21f904000a0000002c0000000001000100000202440100");
    // The same frame goes in twice, so a check for red holds whichever of the two is drawn.
    return header + frame + frame + QByteArray::fromHex("3b");
}

// These addresses serve as keys. The red picture and the animation are registered as bytes under
// theirs, and the video gets its still from a callback, so no file has to exist at these paths.
const QUrl redUrl(QStringLiteral("file:///nonexistent/brellonwick/red.png"));
const QUrl gifUrl(QStringLiteral("file:///nonexistent/brellonwick/moving.gif"));
const QUrl videoUrl(QStringLiteral("file:///nonexistent/brellonwick/clip.mp4"));

// Compares channel by channel and ignores alpha. The tolerance of 3 absorbs the rounding of
// blended colours, where a quarter of blue over white gives 191.25 for red and green.
bool near(QColor actual, QColor expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// A canvas in a view 600 points wide, white behind the text, without a window.
class DrawingTest : public ::testing::Test {
protected:
    // Puts new text into the same AttributedText object, because the layout keeps pointing to it.
    // The background is plain white so that a pixel that is not white counts as ink, and the
    // opacity of 0.25 gives the dimming test easy numbers. Placements already on the canvas are
    // left as they are.
    void load(const QString& string)
    {
        text = AttributedText(string);
        canvas.theme.backgroundColor = Qt::white;
        canvas.theme.codeBackgroundColor = QColor(0, 0, 255);
        canvas.theme.thematicBreakColor = QColor(0, 128, 0);
        canvas.theme.codeCommentColor = QColor(128, 0, 128);
        canvas.theme.focusDimOpacity = 0.25;
        canvas.theme.paragraphSpacing = 12;
        canvas.pictures = &pictures;
        pictures.registerPicture(png(Qt::red), redUrl);
        layout.setDefaultFont(canvas.theme.bodyFont);
        // Comes last, once the theme and default font are set, and matches the 600 point width
        // that render() paints.
        canvas.updateMeasureInset(600, 400);
    }

    // A new QImage has undefined pixels, so the white that tests find between the drawings has to
    // come from the canvas painting its background. One point is one pixel here, which lets canvas
    // points be used as pixel positions.
    QImage render(int height = 400) const
    {
        QImage image(600, height, QImage::Format_ARGB32);
        QPainter painter(&image);
        canvas.paint(painter, QRectF(0, 0, 600, height));
        return image;
    }

    // Rounds to the nearest pixel, so sample points should lie well inside the shape they test.
    static QColor at(const QImage& image, QPointF point) { return image.pixelColor(point.toPoint()); }

    // The canvas point of the middle of the character's line, x points into the line.
    QPointF lineMiddle(qsizetype index, qreal x) const
    {
        // lineRect() already answers in canvas coordinates, so the origin is added for x alone. A
        // negative x gives a point left of the text column, where a code panel shows its padding
        // without any glyphs.
        const QRectF line = canvas.lineRect(index);
        return {canvas.textContainerOrigin().x() + x, line.center().y()};
    }

    // The order of these members matters: the layout takes a pointer to the text and the canvas
    // takes the layout, so each must exist before the next and outlive it. The store stands before
    // the canvas for the same reason, since load() gives the canvas its address.
    AttributedText text;
    TextLayout layout{&text};
    ImageStore pictures;
    TextCanvas canvas{layout};
};

TEST_F(DrawingTest, FormulaBottomLiesItsDescentBelowTheBaseline)
{
    load("Some text with a formula.\nAnother line.");
    const MathPlacement formula{{5, 4}, QUrl("brellonwick-math:/1"), QSizeF(30, 20), 4};
    const auto rect = canvas.formulaRect(formula);
    ASSERT_TRUE(rect);
    const QPointF origin = canvas.textContainerOrigin();
    const TextLayout::LineFragment line = layout.lineFragment(5);
    // Of the 20 points of height 4 hang below the baseline, so the top lies 20 - 4 = 16 above it.
    EXPECT_DOUBLE_EQ(rect->top(), origin.y() + line.baseline - 16);
    EXPECT_DOUBLE_EQ(rect->height(), 20);
    EXPECT_DOUBLE_EQ(rect->left(), origin.x() + line.rect.left() + layout.glyphLocation(5).x());
}

TEST_F(DrawingTest, PictureBelowSitsUnderTheParagraphAndInlineOneOnItsLine)
{
    load("A paragraph long enough to wrap onto a second line when the column is narrow enough.\nnext");
    // Half the usual width, so that the first paragraph wraps and its last line differs from its
    // first.
    canvas.updateMeasureInset(300, 400);
    const QPointF origin = canvas.textContainerOrigin();
    const qreal padding = layout.lineFragmentPadding();

    // The paragraph has 84 characters and its line feed is number 84, so {0, 85} covers it whole
    // and "next" begins at 85.
    const ImagePlacement below{{0, 85}, redUrl, QSizeF(40, 30), true, 6};
    const auto under = canvas.pictureRect(below);
    ASSERT_TRUE(under);
    // Measured from the last wrapped line, the one holding character 84, and from its used part
    // rather than its full rectangle, which could include spacing.
    EXPECT_DOUBLE_EQ(under->top(), origin.y() + layout.lineFragment(84).usedRect.bottom() + 6);
    EXPECT_GT(layout.lineFragment(84).rect.top(), layout.lineFragment(0).rect.top()) << "the paragraph wraps";
    EXPECT_DOUBLE_EQ(under->left(), origin.x() + padding + 6);

    const ImagePlacement inlined{{85, 4}, redUrl, QSizeF(40, 30), false, 0};
    const auto onLine = canvas.pictureRect(inlined);
    ASSERT_TRUE(onLine);
    // An inline picture stands on the bottom of its line, so its own height does not enter into
    // the check.
    EXPECT_DOUBLE_EQ(onLine->bottom(), origin.y() + layout.lineFragment(85).rect.bottom());

    // A placement left over from a longer text is not drawn anywhere.
    EXPECT_FALSE(canvas.pictureRect({{86, 10}, redUrl, QSizeF(40, 30), false, 0}));
}

// One page marker and the line it should stand on. The name becomes the last part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct MarkerCase {
    const char* name;
    PageMarker marker;
    // The character whose line the marker's middle stands on, and whether at the line's middle
    // (else its top).
    qsizetype line;
    bool middle;
};

class PageMarkerPlacement : public DrawingTest, public ::testing::WithParamInterface<MarkerCase> { };

// "\nONE\n\nTWO\nTHREE\n": a page may begin at the very start, after a blank line, or anywhere.
TEST_P(PageMarkerPlacement, StandsOnTheLineThatBeginsThePage)
{
    // ONE begins at 1, the blank line is character 5, TWO begins at 6 and THREE at 10. A marker at
    // 6 has two line feeds before it and so moves up to the blank line, while one at 10 has a
    // single line feed before it and stays at the top of its own line.
    load("\nONE\n\nTWO\nTHREE\n");
    const MarkerCase& c = GetParam();
    const auto rect = canvas.pageMarkerRect(c.marker);
    ASSERT_TRUE(rect);
    // The layout knows nothing of the canvas's margins, so its rectangle is moved by the origin
    // before it is compared with the marker's.
    const QRectF line = layout.lineFragment(c.line).rect.translated(canvas.textContainerOrigin());
    EXPECT_NEAR(rect->center().y(), std::round(c.middle ? line.center().y() : line.top()), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageMarkerPlacement,
    ::testing::Values(MarkerCase{"forcedMarksItsOwnLine", {10, 2, true}, 10, true},
        MarkerCase{"afterABlankLineMarksTheBlankLine", {6, 2, false}, 5, true},
        MarkerCase{"otherwiseTheTopOfTheFirstLine", {10, 2, false}, 10, false},
        MarkerCase{"atTheStartOfTheText", {0, 2, false}, 0, false},
        // One line feed before: not a blank line, and nothing before the text is read.
        MarkerCase{"afterOneCharacter", {1, 2, false}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingTest, PageMarkerMovesInsideTheColumnWhenTheViewIsNarrow)
{
    load("ONE\nTWO\n");
    canvas.updateMeasureInset(1000, 400);
    // A function rather than a value, because the origin and the container width change when the
    // view is resized below.
    const auto columnRight
        = [&] { return canvas.textContainerOrigin().x() + layout.containerWidth() - layout.lineFragmentPadding(); };
    const auto wide = canvas.pageMarkerRect({4, 2, false});
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->left(), columnRight() + 16);

    // Too little room right of the column for the marker and 8 points to spare.
    canvas.updateMeasureInset(canvas.theme.contentWidth() + 2 * canvas.theme.minimumHorizontalPadding, 400);
    const auto narrow = canvas.pageMarkerRect({4, 12, false});
    ASSERT_TRUE(narrow);
    EXPECT_DOUBLE_EQ(narrow->right(), columnRight());
    // The text has 8 characters, so position 8 is just past the last line feed and begins no page
    // with anything on it.
    EXPECT_FALSE(canvas.pageMarkerRect({8, 3, false})) << "no marker at the end of the text";
}

TEST_F(DrawingTest, CaretBesideAPictureIsAsTallAsItAndTwoPointsAway)
{
    load("before\n          \nafter");
    // The ten spaces from 7 to 16 stand for the picture, so the caret before it is at 7 and the
    // caret after it at 17.
    const ImagePlacement picture{{7, 10}, redUrl, QSizeF(40, 50), false, 0};
    canvas.imagePlacements = {picture};
    const QRectF rect = *canvas.pictureRect(picture);

    const auto after = canvas.pictureCaretRect({17, 0}, 4);
    ASSERT_TRUE(after);
    EXPECT_EQ(*after, QRectF(rect.right() + 2, rect.top(), 4, rect.height()));
    const auto before = canvas.pictureCaretRect({7, 0}, 4);
    ASSERT_TRUE(before);
    // The gap of 2 and the caret's own width of 4 put its left edge 6 points before the picture.
    EXPECT_EQ(*before, QRectF(rect.left() - 6, rect.top(), 4, rect.height()));
    EXPECT_FALSE(canvas.pictureCaretRect({7, 3}, 4)) << "a selection has no caret";
    EXPECT_FALSE(canvas.pictureCaretRect({3, 0}, 4));

    // Elsewhere the caret is an ordinary one four times as wide.
    const QRectF plain = canvas.insertionPointRect({3, false}, {3, 0}, 1);
    EXPECT_EQ(plain, QRectF(canvas.caretRect({3, false}).topLeft(), QSizeF(4, canvas.caretRect({3, false}).height())));

    canvas.imagePlacements = {{{7, 10}, redUrl, QSizeF(40, 50), true, 0}};
    EXPECT_FALSE(canvas.pictureCaretRect({17, 0}, 4)) << "a picture under its line stands apart from the caret";
}

TEST_F(DrawingTest, FocusFadesContainersByAlphaAndTintsAndPicturesByOpacity)
{
    // The code line begins at 13, the ten tinted spaces at 26 and the picture's twelve spaces at
    // 38. Spaces keep glyph ink away from the points sampled in the tint and the picture.
    load("Focused line\ncode line\n\n\nx          x\n            \n");
    TextAttributes tint;
    tint.screenplayTint = QColor(255, 0, 0, 128);
    text.addAttributes(tint, {26, 10});
    canvas.codeBlockRanges = {{13, 10}};
    canvas.imagePlacements = {{{38, 12}, redUrl, QSizeF(10, 10), false, 0}};
    // Nine points left of the column, which is inside the panel's padding and clear of the code
    // itself.
    const QPointF codePadding = lineMiddle(13, -9);
    const QPointF tinted = lineMiddle(26, 40);
    const QPointF picture = canvas.pictureRect(canvas.imagePlacements.front())->center();

    const QImage full = render();
    EXPECT_TRUE(near(at(full, codePadding), QColor(0, 0, 255)));
    // An alpha of 128 over white leaves 255 - 128 = 127 in green and blue.
    EXPECT_TRUE(near(at(full, tinted), QColor(255, 127, 127)));
    EXPECT_TRUE(near(at(full, picture), Qt::red));

    // Covers the first line and its line feed, so the code panel, the tint and the picture all lie
    // outside the focus.
    canvas.focusRange = TextRange{0, 13};
    const QImage dimmed = render();
    dimmed.save(test::outputPath("canvas-focus-dimming.png"));
    // The container's colour takes the opacity as its alpha.
    EXPECT_TRUE(near(at(dimmed, codePadding), QColor(191, 191, 255))) << at(dimmed, codePadding).name().toStdString();
    // The tint keeps its own alpha, scaled: 0.5 × 0.25.
    EXPECT_TRUE(near(at(dimmed, tinted), QColor(255, 223, 223))) << at(dimmed, tinted).name().toStdString();
    // Red at a quarter of its strength over white: green and blue become 255 × 0.75, about 191,
    // and red stays 255.
    EXPECT_TRUE(near(at(dimmed, picture), QColor(255, 191, 191))) << at(dimmed, picture).name().toStdString();
    // A container keeps its rounded corners.
    const QRectF line = canvas.lineRect(13);
    // One point inside the panel's outer top left corner. A square corner would be tinted here, a
    // rounded one leaves the background.
    const QPointF corner(canvas.textContainerOrigin().x() - canvas.theme.codeBlockPaddingH + 1,
        line.top() - canvas.theme.codeBlockPaddingV + 1);
    EXPECT_EQ(at(dimmed, corner), QColor(Qt::white));
}

TEST_F(DrawingTest, PromptShowsInAnEmptyDocumentInThePlaceholderColour)
{
    load("");
    canvas.writingPrompt = "What are you writing today?";
    const QImage image = render();
    const QPointF origin = canvas.textContainerOrigin();
    // The document is empty, so any pixel in this 200 × 30 box that is not white was drawn by the
    // prompt.
    int inked = 0;
    for (int y = int(origin.y()); y < int(origin.y()) + 30; ++y)
        for (int x = int(origin.x()); x < int(origin.x()) + 200; ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(inked, 30);
    // The prompt is painted and never becomes part of the text.
    EXPECT_TRUE(text.string().isEmpty());

    // A single character is enough to hide the prompt, though it is still set.
    load("a");
    canvas.writingPrompt = "What are you writing today?";
    EXPECT_FALSE(canvas.isPromptVisible());
}

TEST_F(DrawingTest, LiveViewsCoverMediaAndAnimationsInTheEditor)
{
    load("\n                    \n                    \n                    \n");
    pictures.registerPicture(redTwoFrameGif(), gifUrl);
    // The file must be recognised as an animation first, or the checks below would treat it as an
    // ordinary picture.
    ASSERT_TRUE(pictures.animationData(gifUrl));
    canvas.imagePlacements = {{{1, 20}, videoUrl, QSizeF(12, 12), false, 0},
        {{22, 20}, gifUrl, QSizeF(12, 12), false, 0}, {{43, 20}, redUrl, QSizeF(12, 12), false, 0}};
    // Counts the requests, to show both that the editor makes none and that repeated painting
    // makes just one.
    int stillsAsked = 0;
    canvas.stills = [&](const QUrl&) -> std::optional<QImage> {
        ++stillsAsked;
        QImage still(4, 4, QImage::Format_ARGB32);
        still.fill(Qt::red);
        return still;
    };
    const auto centre = [&](size_t i) { return canvas.pictureRect(canvas.imagePlacements[i])->center(); };

    canvas.showsLiveViews = true;
    const QImage editor = render();
    // The canvas leaves the places of the video and the animation blank for their live views, and
    // paints the ordinary picture itself.
    EXPECT_EQ(at(editor, centre(0)), QColor(Qt::white));
    EXPECT_EQ(at(editor, centre(1)), QColor(Qt::white));
    EXPECT_TRUE(near(at(editor, centre(2)), Qt::red));
    EXPECT_EQ(stillsAsked, 0);

    // Printing has no live views: the video's still, asked once, and the animation's first frame.
    canvas.showsLiveViews = false;
    for (int pass = 0; pass < 3; ++pass) {
        const QImage print = render();
        EXPECT_TRUE(near(at(print, centre(0)), Qt::red));
        EXPECT_TRUE(near(at(print, centre(1)), Qt::red));
    }
    // Three passes and one request: the canvas has to keep the still between paintings.
    EXPECT_EQ(stillsAsked, 1);
}

TEST_F(DrawingTest, RulesAndMarkersInkTheirPlaces)
{
    load("Above\n---\nName | Age\n--- | ---\nAnn | 3\n\nPAGE TWO\n");
    // The rule stands on the dashes at 6 to 8, and the table's rule on the separator row, which
    // begins at 21 and has 9 characters.
    canvas.thematicBreakRanges = {{6, 3}};
    canvas.tableRules = {{{21, 9}, 120, {}, {}, {}, {}}};
    canvas.pageMarkers = {{44, 2, false}};
    const QImage image = render();
    image.save(test::outputPath("canvas-rules-and-markers.png"));

    const QPointF origin = canvas.textContainerOrigin();
    // Rounds the line's middle to a whole pixel row, so that the sample falls on the thin rule and
    // not beside it.
    const qreal breakY = std::floor(canvas.lineRect(6).center().y() + 0.5);
    EXPECT_TRUE(near(at(image, {origin.x() + 300, breakY}), QColor(0, 128, 0)));
    const qreal ruleY = std::floor(canvas.lineRect(21).center().y() + 0.5);
    // The table's rule is 120 points wide: 100 is still on it and 200 is past its end. It takes
    // the same colour as the thematic break.
    EXPECT_TRUE(near(at(image, {origin.x() + 100, ruleY}), QColor(0, 128, 0)));
    EXPECT_EQ(at(image, {origin.x() + 200, ruleY}), QColor(Qt::white)) << "the rule ends at the table's width";

    const QRectF marker = *canvas.pageMarkerRect(canvas.pageMarkers.front());
    // Ink in the first 22 points of the marker counts as the tick and the rest as the number, so a
    // marker missing either part fails.
    int tick = 0;
    int number = 0;
    for (int y = int(marker.top()); y < int(marker.bottom()); ++y)
        for (int x = int(marker.left()); x < int(marker.right()); ++x)
            (x < marker.left() + 22 ? tick : number) += image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GE(tick, 18);
    EXPECT_GT(number, 10);
}

// Pasted paragraphs above a code block stand at estimated heights until something lays them out;
// spaced paragraphs are taller than their estimate, so a panel placed before they are laid out
// stands above its own lines.
TEST_F(DrawingTest, CodePanelSitsOnItsLinesAfterAPasteAboveIt)
{
    const QString code = QStringLiteral("let code = 1\nlet more = 2\n");
    load(QStringLiteral("Intro\n") + code + QStringLiteral("After the code.\n").repeated(40));
    ParagraphStyle spaced;
    spaced.paragraphSpacing = 16;
    TextAttributes style;
    style.paragraphStyle = spaced;
    text.addAttributes(style, {0, text.length()});
    // Leaves out the last line feed, so the panel ends with the second code line and does not
    // touch the line after it.
    canvas.codeBlockRanges = {{6, code.size() - 1}};
    // Lays out the top of the document before the edit, so that the pasted paragraphs arrive in a
    // layout already in use.
    render(600);

    const QString pasted = QStringLiteral("Pasted line\n").repeated(6);
    text.replaceCharacters({6, 0}, pasted);
    // The canvas is given the moved range by hand: six pasted lines of 12 characters push the code
    // from 6 to 78.
    canvas.codeBlockRanges = {{6 + pasted.size(), code.size() - 1}};
    const QImage image = render(600);
    image.save(test::outputPath("canvas-code-panel-after-paste.png"));

    const qsizetype first = 6 + pasted.size();
    // The code has 26 characters, so this is its number 24, the last one before the closing line
    // feed and thus on the second line.
    const qsizetype last = first + code.size() - 2;
    // Halfway into the panel's left padding, where blue can come only from the panel and not from
    // text.
    const qreal padding = -canvas.theme.codeBlockPaddingH / 2;
    for (const qsizetype line : {first, last})
        EXPECT_TRUE(near(at(image, lineMiddle(line, padding)), QColor(0, 0, 255)))
            << "beside the code line at " << line << ", laid out at y " << canvas.lineRect(line).center().y();
    // Both code lines could be blue under a panel that is too tall, so the line just above must
    // still be white near its top.
    const QRectF before = canvas.lineRect(first - 1);
    EXPECT_TRUE(near(at(image, {canvas.textContainerOrigin().x() + padding, before.top() + 1}), Qt::white))
        << "the panel reaches up into the pasted line above it at y " << before.top();
}

// A long document whose every kind of placement repeats all the way down: painting the top must
// lay out only what it shows, whatever the length.
TEST_F(DrawingTest, PaintingTheTopLaysOutOnlyTheLinesItShows)
{
    QString string;
    // Remembers where each paragraph begins, because the growing number in the text makes the
    // paragraphs differ in length.
    std::vector<qsizetype> starts;
    for (int i = 0; i < 4000; ++i) {
        starts.push_back(string.size());
        string += QStringLiteral("Paragraph %1 of a long document, with a few words in it.\n").arg(i);
    }
    load(string);
    // Every fourth paragraph gets one placement of each of seven kinds, 1000 of each kind in all.
    // If drawing any kind asked the layout for the place of all its ranges, paragraphs far below
    // the painted area would be laid out too.
    for (int i = 0; i < 4000; i += 4) {
        const TextRange line{starts[size_t(i)], 10};
        canvas.codeBlockRanges.push_back(line);
        canvas.thematicBreakRanges.push_back({line.location + 12, 2});
        canvas.imagePlacements.push_back({{line.location + 20, 4}, redUrl, QSizeF(10, 10), false, 0});
        canvas.mathPlacements.push_back({{line.location + 30, 4}, redUrl, QSizeF(10, 10), 2});
        canvas.tableRules.push_back({{line.location + 40, 4}, 50, {}, {}, {}, {}});
        canvas.calloutBoxes.push_back({{line.location, 50}, {}, false, std::nullopt});
        canvas.pageMarkers.push_back({line.location, i, false});
    }
    render(600);
    // Far more than fit in 600 points, but far fewer than the 1000 that looking up every placement
    // would cost, so the limit does not hang on exact line heights.
    EXPECT_LT(layout.laidOutParagraphCount(), 100u);
}

} // namespace
} // namespace bw
