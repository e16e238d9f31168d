/*
 * Checks whether a turn of the wheel over a video or a PDF moves the surrounding document or the
 * PDF's own pages. The fixture places both views in a scroll area, and the tests send wheel turns
 * and clicks and compare the two scroll bars. A click on the PDF makes it the active one, and a
 * press on something else clears that.
 */
#include "editor/media/ScrollPassThrough.h"

#include "editor/media/MediaViews.h"
#include "editor/media/PdfLiveView.h"
#include "editor/media/VideoFrameView.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"
#include "support/TestPictures.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Two pages of 200 by 200 points cannot fit the 150 high placement the fixture gives them, so the
// PDF has something to scroll.
bool writeTwoPagePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(200, 200), QPageSize::Point));
    QPainter painter(&writer);
    painter.drawText(50, 50, QStringLiteral("one"));
    writer.newPage();
    painter.drawText(50, 50, QStringLiteral("two"));
    return painter.end();
}

void scrollDown(QWidget* target)
{
    // The event carries no pixel delta, only an angle of -120, one notch down. It is sent rather
    // than posted, so the scroll bars can be read as soon as this returns.
    const QPointF at(5, 5);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

// A video and a two-page PDF, each over its placement in a scroll area's viewport, as the text view
// lays them.
class ScrollPassThroughTest : public ::testing::Test {
protected:
    ScrollPassThroughTest()
    {
        area.resize(400, 300);
        // The area has no content that would call for scrolling, so the range is set by hand;
        // without it the value would stay at 0.
        area.verticalScrollBar()->setRange(0, 2000);
        area.show();
        const QString video = folder.filePath(QStringLiteral("clip.mp4"));
        const QString pdf = folder.filePath(QStringLiteral("pages.pdf"));
        written = test::writeVideo(video, {64, 48}, 0) && writeTwoPagePdf(pdf);
        const std::vector<ImagePlacement> placements{{{0, 1}, QUrl::fromLocalFile(video), QSizeF(160, 120)},
            {{130, 1}, QUrl::fromLocalFile(pdf), QSizeF(200, 150)}};
        // The placement's location doubles as its top edge: the video covers 0 to 120 down and the
        // PDF 130 to 280, so they do not overlap.
        views.update(placements, area.viewport(), [](const ImagePlacement& placement) {
            return std::optional(QRectF(QPointF(0, placement.range.location), placement.size));
        });
        picture = views.view(MediaViews::key(placements[0].url, 0))->findChild<VideoFrameView*>();
        pdfView = qobject_cast<PdfLiveView*>(views.view(MediaViews::key(placements[1].url, 0)));
    }

    int documentScroll() const { return area.verticalScrollBar()->value(); }
    int pdfScroll() const { return pdfView->verticalScrollBar()->value(); }

    QTemporaryDir folder;
    QAbstractScrollArea area;
    ImageStore pictures;
    MediaStore media;
    // Declared after the area and both stores, so that it is destroyed before them.
    MediaViews views{pictures, media};
    bool written = false;
    VideoFrameView* picture = nullptr;
    PdfLiveView* pdfView = nullptr;
};

TEST_F(ScrollPassThroughTest, TheWheelScrollsTheDocumentUntilAPdfIsClickedAndAClickOnTheTextTakesItBack)
{
    ASSERT_TRUE(written);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(pdfView, nullptr);
    // The PDF loads after its view exists. Until it has a range to scroll, a scroll value of 0
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pdfView->document() && pdfView->verticalScrollBar()->maximum() > 0; }));

    scrollDown(picture);
    const int afterVideo = documentScroll();
    EXPECT_GT(afterVideo, 0);

    scrollDown(pdfView->viewport());
    EXPECT_GT(documentScroll(), afterVideo);
    EXPECT_EQ(pdfScroll(), 0);

    QTest::mouseClick(pdfView->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ScrollPassThrough::activePdf(), pdfView);
    const int beforePdf = documentScroll();
    scrollDown(pdfView->viewport());
    EXPECT_GT(pdfScroll(), 0);
    EXPECT_EQ(documentScroll(), beforePdf);

    // This point lies right of and below both placements, which end at 200 across and 280 down.
    QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(390, 290));
    EXPECT_EQ(ScrollPassThrough::activePdf(), nullptr);
    // The PDF was scrolled above, so this is not 0, and the check below shows that its place is
    // kept.
    const int pdfBefore = pdfScroll();
    scrollDown(pdfView->viewport());
    EXPECT_GT(documentScroll(), beforePdf);
    EXPECT_EQ(pdfScroll(), pdfBefore);
}

TEST_F(ScrollPassThroughTest, APressOnAnotherLiveViewHandsScrollingBack)
{
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(pdfView->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(ScrollPassThrough::activePdf(), pdfView);
    // A press on the bar's slider, not the picture: every widget of a live view is watched.
    QWidget* video = picture->parentWidget();
    QWidget* slider = video->findChild<QSlider*>();
    ASSERT_NE(slider, nullptr);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(ScrollPassThrough::activePdf(), nullptr);
    const int before = documentScroll();
    scrollDown(slider);
    EXPECT_GT(documentScroll(), before);
}

} // namespace
} // namespace bw
