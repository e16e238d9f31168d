/*
 * Checks thumbnails, on-screen and paper renderings of a Markdown document by looking at the
 * pixels, sizes and styling results they produce. Thumbnails are decoded from their JPEG bytes and
 * sampled for background and text. Other tests make a view, then restyle it, change its width or
 * lay it out in slices, and compare it with a view newly made in the final state. That comparison
 * rests on painted(), which turns a rendering into an image that can be matched pixel by pixel.
 */
#include "export/DocumentRenderer.h"

#include "layout/TextLayout.h"
#include "settings/TypeKeys.h"
#include "styling/theme/ColorTheme.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace bw {
namespace {

MarkdownTheme lightTheme()
{
    return MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::light());
}

// Thumbnails go through JPEG, which does not keep colours exactly, so each channel may differ by
// the tolerance: 245 passes for 250, 243 does not. Alpha is not compared.
bool near(QColor actual, QColor expected, int tolerance = 6)
{
    return std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Gives a null image both when no thumbnail was made and when its bytes cannot be decoded.
QImage decodedThumbnail(const QString& text, const MarkdownTheme& theme = lightTheme())
{
    const auto jpeg = DocumentRenderer::thumbnail(text, std::nullopt, theme);
    if (!jpeg)
        return {};
    return QImage::fromData(*jpeg, "JPEG");
}

struct CutCase {
    const char* name;
    QString text;
    // Counted in UTF-16 units, as QString::size() does.
    qsizetype expectedLength;
};

TEST(DocumentRenderer, ThumbnailTextStopsAtTheLineEndAfterTheCutOrAtTheHardCut)
{
    const QString a4000(4000, u'a');
    const QString combining = QString(7999, u'b') + QStringLiteral("e\u0301") + QString(100, u'c');
    // From 4000 units on, the text ends before the next line feed, so "xyz" gives 4003; without
    // one it ends at 8000. A carriage return is no line end here, or that case would stop at 4049.
    // In the last case a cut at 8000 would part the e at 7999 from its accent, so it falls back to
    // 7999.
    const std::vector<CutCase> cases{
        {"exactly 4000 units", a4000, 4000},
        {"a line end at 4000", a4000 + QStringLiteral("\nmore"), 4000},
        {"a line end soon after 4000", a4000 + QStringLiteral("xyz\nmore"), 4003},
        {"no line end, shorter than the hard cut", QString(6000, u'a'), 6000},
        {"no line end within 4000 more units", QString(9000, u'a') + QStringLiteral("\nend"), 8000},
        {"carriage returns only", QString(20000, u'a').replace(QString(50, u'a'), QString(49, u'a') + u'\r'), 8000},
        {"a composed character across the hard cut", combining, 7999},
    };
    for (const CutCase& cut : cases)
        EXPECT_EQ(DocumentRenderer::thumbnailText(cut.text).size(), cut.expectedLength) << cut.name;
    // The lengths alone do not show which part was kept; this checks that it is the start, without
    // the line feed.
    EXPECT_EQ(DocumentRenderer::thumbnailText(a4000 + QStringLiteral("\nmore")), a4000);
}

TEST(DocumentRenderer, ShortDocumentFillsAWholePageWithTheBackground)
{
    const MarkdownTheme theme = lightTheme();
    const int width = DocumentRenderer::thumbnailWidth(theme);
    const QImage page = decodedThumbnail(QStringLiteral("# Title\n\nA short paragraph."));
    ASSERT_FALSE(page.isNull());
    // The height follows from the width alone, at 1.3 times, however little text there is.
    EXPECT_EQ(page.size(), QSize(width, int(std::round(width * 1.3))));
    // The last point lies in the middle, three quarters down, well below the two short lines of
    // text; the others sit one pixel in from the corners.
    for (const QPoint corner : {QPoint(1, 1), QPoint(page.width() - 2, 1), QPoint(1, page.height() - 2),
             QPoint(page.width() - 2, page.height() - 2), QPoint(page.width() / 2, page.height() * 3 / 4)})
        EXPECT_TRUE(near(page.pixelColor(corner), theme.backgroundColor)) << corner.x() << "," << corner.y();
    // The title is drawn in the text colour somewhere near the top.
    bool dark = false;
    // One dark pixel is enough, and both loops stop at the first. Lightness runs from 0 to 255, so
    // the light background does not count as dark.
    for (int x = 0; x < page.width() && !dark; ++x)
        for (int y = 0; y < 120 && !dark; ++y)
            dark = page.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(dark);
}

// A rendering leaves the editor, so it reads pictures only from inside the document's folder or
// bundle, every link resolved: a received document cannot draw the writer's other files into it.
TEST(DocumentRenderer, ReadsPicturesOnlyFromInsideTheDocumentsFolder)
{
    const QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Captures root by reference and builds full paths in it; the folder and its contents are
    // removed when root goes out of scope.
    const auto at = [&root](const QString& name) { return root.filePath(name); };
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("private"))));
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("notes/story.textbundle/assets"))));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (const char* name : {"private/photo.png", "notes/inside.png", "notes/story.textbundle/assets/inside.png"})
        ASSERT_TRUE(picture.save(at(QString::fromLatin1(name)), "PNG"));
    // Kept in a variable because its bytes are used for both links and again as a destination in
    // the table.
    const QByteArray outside = QFile::encodeName(at(QStringLiteral("private/photo.png")));
    // Both links sit inside an allowed folder but point to the picture outside it, so a check of
    // the path as written would let them through.
    ASSERT_EQ(::symlink(outside.constData(), QFile::encodeName(at(QStringLiteral("notes/link.png"))).constData()), 0);
    ASSERT_EQ(::symlink(outside.constData(),
                  QFile::encodeName(at(QStringLiteral("notes/story.textbundle/assets/link.png"))).constData()),
        0);

    struct Case {
        const char* name;
        const char* document;
        QString destination;
        bool drawn;
    };
    // The refused destinations all lead to a picture that exists, so a refusal cannot come from a
    // missing file. Relative paths start at the folder of a plain file but at the bundle itself
    // for a bundle, so "../inside.png" leaves the bundle for a picture that a plain note beside it
    // may draw.
    const Case cases[] = {
        {"beside a plain file", "notes/a.md", QStringLiteral("inside.png"), true},
        {"inside a bundle", "notes/story.textbundle", QStringLiteral("assets/inside.png"), true},
        {"an absolute path", "notes/a.md", QString::fromUtf8(outside), false},
        {"out of the folder through ..", "notes/a.md", QStringLiteral("../private/photo.png"), false},
        {"a link out of the folder", "notes/a.md", QStringLiteral("link.png"), false},
        {"out of a bundle through ..", "notes/story.textbundle", QStringLiteral("../inside.png"), false},
        {"a link out of a bundle", "notes/story.textbundle", QStringLiteral("assets/link.png"), false},
        {"an untitled document", "", QString::fromUtf8(outside), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        RenderedDocument::Options options;
        // An empty name leaves the URL unset, which is what makes the document untitled.
        if (*test.document)
            options.documentURL = QUrl::fromLocalFile(at(QString::fromLatin1(test.document)));
        options.width = 700;
        const RenderedDocument rendering(
            QStringLiteral("Text\n\n![](%1)\n").arg(test.destination), lightTheme(), options);
        EXPECT_EQ(!rendering.result().images.empty(), test.drawn);
    }
}

TEST(DocumentRenderer, EmptyTextGivesABackgroundPage)
{
    const MarkdownTheme theme = lightTheme();
    const QImage page = decodedThumbnail(QString());
    ASSERT_FALSE(page.isNull());
    // Samples every 37th pixel both ways, and stops at the first wrong one rather than reporting
    // the whole page.
    for (int y = 0; y < page.height(); y += 37)
        for (int x = 0; x < page.width(); x += 37)
            ASSERT_TRUE(near(page.pixelColor(x, y), theme.backgroundColor)) << x << "," << y;
}

TEST(DocumentRenderer, LongDocumentGivesOnlyItsTopPage)
{
    const MarkdownTheme theme = lightTheme();
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 with a few words in it.\n\n").arg(i);
    const int width = DocumentRenderer::thumbnailWidth(theme);
    const auto rendering = DocumentRenderer::makeView(text, theme, std::nullopt, width, false, false);
    // Makes sure the text really overflows: without more than three pages of it, a thumbnail of
    // one page would prove nothing.
    EXPECT_GT(rendering->height(), 3 * DocumentRenderer::pageHeight(width));
    const QImage page = decodedThumbnail(text, theme);
    EXPECT_EQ(page.size(), QSize(width, DocumentRenderer::pageHeight(width)));
    // Text runs to the bottom of the page.
    bool inked = false;
    // Looks only at the lowest 80 rows, so a page whose text broke off early would fail.
    for (int x = 0; x < page.width() && !inked; ++x)
        for (int y = page.height() - 80; y < page.height() && !inked; ++y)
            inked = page.pixelColor(x, y).lightness() < 100;
    EXPECT_TRUE(inked);
}

// Each comment form with a word of its text that shows on screen.
struct CommentCase {
    const char* name;
    QString line;
    QString shownWord;
};

// Measures the second character of the first match as a sample of the word. Hidden text stays in
// the string but takes almost no width, so the width tells what is shown; -1 means the word is not
// in the text at all.
qreal advanceOf(const RenderedDocument& rendering, const QString& word)
{
    const qsizetype at = rendering.text().string().indexOf(word);
    return at < 0 ? -1 : rendering.layout().glyphRect(at + 1).width();
}

TEST(DocumentRenderer, PaperHidesCommentsAndDrawsNoBackgroundWhileScreensShowThem)
{
    const MarkdownTheme theme = lightTheme();
    const std::vector<CommentCase> cases{
        {"percent comment", QStringLiteral("%% percentword %%"), QStringLiteral("percentword")},
        {"HTML comment", QStringLiteral("<!-- htmlword -->"), QStringLiteral("htmlword")},
        {"comment thread", QStringLiteral("{>>Ann: threadword<<}"), QStringLiteral("threadword")},
    };
    QString text = QStringLiteral("Body words stay.\n\n");
    for (const CommentCase& comment : cases)
        text += comment.line + QStringLiteral("\n\n");
    const auto screen = DocumentRenderer::makeView(text, theme, std::nullopt, 700, false, false);
    const auto paper = DocumentRenderer::makeView(text, theme, std::nullopt, 700, true, false);
    for (const CommentCase& comment : cases) {
        EXPECT_GT(advanceOf(*screen, comment.shownWord), 2) << comment.name;
        EXPECT_LT(advanceOf(*paper, comment.shownWord), 0.5) << comment.name;
    }
    // The body word must keep its width on paper, or a rendering that hid everything would pass
    // the checks above.
    EXPECT_GT(advanceOf(*paper, QStringLiteral("words")), 2);
    // Paper is shorter because the comments collapse and, as checked below, it has no inset at the
    // top.
    EXPECT_LT(paper->height(), screen->height());

    QImage image(700, int(paper->height()), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it is cleared first. Alpha that is still 0 near two
    // corners afterwards shows that no background was painted there.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        paper->paint(painter, image.rect());
    }
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    EXPECT_EQ(image.pixelColor(698, image.height() - 2).alpha(), 0);
    EXPECT_EQ(paper->textContainerInset().y(), 0);
    EXPECT_EQ(screen->textContainerInset().y(), theme.verticalPadding);
}

// The image is not filled first, so the rendering must paint its background over the whole of it.
// A paper rendering paints none and would leave undefined pixels to be compared.
QImage painted(const RenderedDocument& rendering)
{
    QImage image(int(rendering.width()), int(rendering.height()), QImage::Format_RGB32);
    QPainter painter(&image);
    rendering.paint(painter, image.rect());
    return image;
}

TEST(DocumentRenderer, SecondStylingDrawsAsAFreshRenderingOfTheNewTheme)
{
    // Bullets, a ticked box, a quote and a rule are used so that the styling has glyph
    // substitutions to redo for the new theme.
    const QString text = QStringLiteral("- first\n- second\n\n- [x] done\n\n> quoted\n\n***\n");
    const MarkdownTheme dark = MarkdownTheme::make(TypeKeys::screen().defaults, ColorTheme::dark());
    auto rendering = DocumentRenderer::makeView(text, lightTheme(), std::nullopt, 700, false, false);
    // Without this, the comparison below could pass on two empty lists.
    ASSERT_FALSE(rendering->result().glyphSubstitutions.empty());
    rendering->restyle(dark);
    const auto fresh = DocumentRenderer::makeView(text, dark, std::nullopt, 700, false, false);
    EXPECT_EQ(rendering->result().glyphSubstitutions, fresh->result().glyphSubstitutions);
    // Any light colour that survived restyle() would differ from the rendering that was dark from
    // the start.
    EXPECT_EQ(painted(*rendering), painted(*fresh));
}

TEST(DocumentRenderer, NewWidthLaysOutAsAFreshRenderingAtThatWidth)
{
    QString text;
    // All the sentences form a single paragraph, so the change in height comes from wrapping
    // alone.
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("A paragraph long enough to wrap when the column narrows below its measure. ");
    auto rendering = DocumentRenderer::makeView(text, lightTheme(), std::nullopt, 900, false, false);
    const qreal wide = rendering->height();
    EXPECT_TRUE(rendering->setWidth(400));
    // The same width again must report that nothing changed.
    EXPECT_FALSE(rendering->setWidth(400));
    const auto fresh = DocumentRenderer::makeView(text, lightTheme(), std::nullopt, 400, false, false);
    EXPECT_GT(rendering->height(), wide);
    EXPECT_EQ(rendering->height(), fresh->height());
    EXPECT_EQ(painted(*rendering), painted(*fresh));
}

// Everything fitted to the column (a picture of its own, one in a list, one inline, a wide table,
// a display formula) among text that is not, with a comment over several blocks around a table.
QString columnFittedDocument()
{
    // The picture paths are relative, so they are found only when the rendering is given a
    // document URL in the folder that holds wide.png.
    return QStringLiteral("# Pictures\n\n![wide](wide.png)\n\nText with ![inline](wide.png) inside.\n\n"
                          "- an item\n- ![listed](wide.png)\n\n"
                          "| alpha | beta | gamma | delta | epsilon | zeta | eta | theta |\n"
                          "|---|---|---|---|---|---|---|--:|\n"
                          "| one | two | three | four | five | six | seven | eight |\n\n"
                          "$$\n\\sum_{i=1}^{n} \\frac{a_i}{b_i} + \\int_0^1 x^2 \\, dx + \\sqrt{a^2 + b^2 + c^2 + d^2}\n$$\n\n"
                          "<!-- hidden\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n-->\n\n"
                          "A closing paragraph long enough to wrap when the column narrows below its measure.\n");
}

// A rendering taken to a new width, styled again only where the column matters and laid out at
// once or in slices, draws as a fresh rendering made at that width.
TEST(DocumentRenderer, NewWidthOfColumnFittedContentDrawsAsAFreshRendering)
{
    // Only the folder of this URL matters, as the place where wide.png is looked up; the text
    // itself comes from columnFittedDocument().
    const QUrl document = QUrl::fromLocalFile(test::fixturePath(QStringLiteral("picture-placement")) + QStringLiteral("/document.md"));
    const QString text = columnFittedDocument();
    for (const bool deferred : {false, true}) {
        RenderedDocument::Options options;
        options.documentURL = document;
        options.width = 900;
        options.deferredLayout = deferred;
        RenderedDocument rendering(text, lightTheme(), options);
        // If the picture or the formula were not found, both renderings would lack it and still
        // agree, so their presence is checked first.
        ASSERT_FALSE(rendering.result().images.empty());
        ASSERT_FALSE(rendering.result().math.empty());
        // One object goes through all the widths, narrower, wider, narrower and back to its first
        // 900, so anything left over from an earlier width shows up in a later comparison.
        for (const qreal width : {400.0, 650.0, 300.0, 900.0}) {
            SCOPED_TRACE(testing::Message() << (deferred ? "deferred" : "at once") << ", width " << width);
            rendering.setWidth(width);
            if (deferred) {
                // layOutSlice() returns true while work remains, so the empty loop runs to the end
                // of the layout. Even with 0 as its argument each call has to make some progress,
                // or the loop would never finish.
                while (rendering.layOutSlice(0)) {
                }
                EXPECT_TRUE(rendering.isFullyLaidOut());
            }
            const auto fresh = DocumentRenderer::makeView(text, lightTheme(), document, width, false, false);
            EXPECT_EQ(rendering.height(), fresh->height());
            EXPECT_EQ(painted(rendering), painted(*fresh));
        }
    }
}

// Before its slices, a deferred rendering has laid out no more than its first screen needs, and
// draws that screen as a whole layout does.
TEST(DocumentRenderer, DeferredLayoutDrawsTheFirstScreenBeforeTheRest)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("Paragraph %1 of a long document, wrapping once the column is narrow enough.\n\n").arg(i);
    RenderedDocument::Options options;
    options.width = 700;
    options.deferredLayout = true;
    // Laid out on demand: no slice is asked for in this test, so what is laid out comes from
    // making the rendering and painting it.
    const RenderedDocument deferred(text, lightTheme(), options);
    const auto whole = DocumentRenderer::makeView(text, lightTheme(), std::nullopt, 700, false, false);
    QImage screen(700, 600, QImage::Format_RGB32);
    QImage wholeScreen = screen;
    {
        QPainter painter(&screen);
        deferred.paint(painter, screen.rect());
        QPainter wholePainter(&wholeScreen);
        whole->paint(wholePainter, wholeScreen.rect());
    }
    EXPECT_EQ(screen, wholeScreen);
    // Checked after painting, so it also shows that drawing the first 600 pixels does not force
    // the rest of the layout.
    EXPECT_FALSE(deferred.isFullyLaidOut());
    // A quarter is a loose bound: it leaves room for layout beyond the visible part but fails if
    // the work grows with the length of the document.
    EXPECT_LT(deferred.layout().laidOutParagraphCount(), deferred.layout().paragraphCount() / 4);
}

} // namespace
} // namespace bw
