/*
 * Checks how links in a document become pictures for an export: image files, web pictures,
 * formulas, and stills of PDF pages and videos. A test writes its source into the fixture's
 * temporary folder, passes the URL and the fixture's stores to ExportImages, and compares the
 * picture that comes back. Two measures are kept apart throughout: the size a picture is shown at,
 * which is returned beside the data, and its pixels, which are found by decoding the data. Web
 * pictures need two calls, since the first one only starts the load.
 */
#include "export/ExportImages.h"

#include "ExportTestFiles.h"
#include "ExportTestStores.h"
#include "support/TestPictures.h"
#include "support/TestWebServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>
#include <thread>

namespace bw {
namespace {

using test::encoded;

using ExportImages::Picture;

// Qt keeps the resolution in dots per meter, so dots per inch are divided by 0.0254: 144 becomes
// 5669 and 72 becomes 2835. The rounding is small enough that 600 pixels at 144 still come out as
// 300 points in the cases below.
QImage filled(QSize pixels, int dotsPerInch)
{
    QImage image(pixels, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    return image;
}

// The checksum that PNG puts at the end of a chunk. A changed chunk needs a new one, or decoders
// may reject it.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so it masks the
        // polynomial in or out without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The PNG with its pHYs chunk taken out, or stating the resolution given (dots per meter).
QByteArray withResolution(QByteArray png, std::optional<quint32> dotsPerMeter)
{
    // A chunk starts with its four length bytes and the type follows, so the start lies four bytes
    // before the name. The PNG passed in must hold a pHYs chunk, as one encoded with a resolution
    // does.
    const qsizetype chunk = png.indexOf("pHYs") - 4;
    // Length, type, nine bytes of data and checksum: 21 bytes in all.
    png.remove(chunk, 4 + 4 + 9 + 4);
    if (!dotsPerMeter)
        return png;
    QByteArray body("pHYs");
    for (int axis = 0; axis < 2; ++axis) {
        char value[4];
        qToBigEndian(*dotsPerMeter, value);
        body.append(value, 4);
    }
    // The unit byte: 1 says that the two values are per meter.
    body.append('\x01');
    char length[4], crc[4];
    // The length counts the data alone, 4 + 4 + 1 bytes, while the checksum also covers the type.
    // That is why body starts with the name but 9 leaves it out.
    qToBigEndian<quint32>(9, length);
    qToBigEndian(crc32(body), crc);
    png.insert(chunk, QByteArray(length, 4) + body + QByteArray(crc, 4));
    return png;
}

// Data that cannot be decoded gives a null image of size 0 by 0, so a broken PNG shows up as a
// wrong size.
QSize pngPixels(const QByteArray& bytes)
{
    return QImage::fromData(bytes, "PNG").size();
}

class ExportImagesTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so works
    // only in void functions.
    QUrl file(const QString& name, const QByteArray& bytes) const
    {
        EXPECT_TRUE(test::writeFile(path(name), bytes));
        return url(name);
    }

    // Removed with its contents when the test ends, so tests may reuse file names.
    QTemporaryDir folder;
    test::ExportTestStores stores;
};

TEST_F(ExportImagesTest, PicturesGoOutByTheFormatTheirBytesHold)
{
    const QByteArray png144 = encoded(filled({600, 300}, 144), "PNG");
    const QByteArray jpeg72 = encoded(filled({40, 20}, 72), "JPEG");
    const QByteArray jpeg144 = encoded(filled({40, 20}, 144), "JPEG");
    const QByteArray tiff144 = encoded(filled({600, 300}, 144), "TIFF");
    // Qt writes TIFF through a separate plugin. Stopping here tells a missing plugin apart from a
    // failing export.
    ASSERT_FALSE(tiff144.isEmpty());
    // Sizes are pixels brought to 72 dots per inch: 600 x 300 at 144 is shown at 300 x 150. With
    // the resolution absent or zero, a pixel counts as one point and the size stays 600 x 300.
    // Some names contradict their bytes on purpose, and "animation" has no suffix, so a choice
    // made by name would fail.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* mime;
        QSizeF size;
        // The file's own bytes go out; otherwise a PNG of the same pixels.
        bool passedThrough;
    } cases[] = {
        {"photo.jpg", jpeg72, "image/jpeg", {40, 20}, true},
        {"scan.png", png144, "image/png", {300, 150}, true},
        {"plain.png", withResolution(png144, std::nullopt), "image/png", {600, 300}, true},
        {"zero.png", withResolution(png144, 0), "image/png", {600, 300}, true},
        {"photo.png", jpeg144, "image/jpeg", {20, 10}, true},
        {"scan.tiff", tiff144, "image/png", {300, 150}, false},
        {"scan-tiff.png", tiff144, "image/png", {300, 150}, false},
        {"animation", test::twoFrameGif(), "image/gif", {1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Picture> picture = ExportImages::picture(stores.stores, file(c.name, c.bytes));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->mime, c.mime);
        EXPECT_EQ(picture->ext, QString(c.mime).section(u'/', 1));
        EXPECT_EQ(picture->size, c.size);
        if (c.passedThrough) {
            EXPECT_EQ(picture->data, c.bytes);
        } else {
            EXPECT_TRUE(picture->data.startsWith("\x89PNG"));
            // Converting keeps all 600 x 300 pixels; only the stated size is halved.
            EXPECT_EQ(pngPixels(picture->data), QImage::fromData(c.bytes).size());
        }
    }
}

TEST_F(ExportImagesTest, FilesThatAreNoPlainFilesOrTooLargeAreNeverRead)
{
    // Opening a FIFO for reading waits for a writer, and none ever comes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.png")).constData(), 0600), 0);
    // A valid picture that only its size keeps out.
    const QUrl large = file("large.png", test::pngBytes({4, 4}));
    // Growing the file appends zeros after the picture, one byte past the limit, and leaves its
    // header and pixels intact.
    ASSERT_TRUE(QFile::resize(large.toLocalFile(), ExportImages::maximumFileBytes + 1));
    ASSERT_TRUE(QFile::link(large.toLocalFile(), path("link.png")));

    // /dev/zero never ends and reports no length, so a size limit alone would not stop it. The
    // link must be judged by the large file it leads to.
    const QUrl refused[] = {url("pipe.png"), QUrl::fromLocalFile(QStringLiteral("/dev/zero")), large, url("link.png")};
    for (const QUrl& link : refused) {
        SCOPED_TRACE(link.toString().toStdString());
        // Run apart, so that a read that blocks fails the test instead of hanging it.
        auto answer = std::make_shared<std::promise<bool>>();
        // A blocked thread can outlive this test, so it is detached, holds copies of the promise
        // pointer and the link, and makes its own stores instead of touching the fixture's.
        std::thread([answer, link] {
            test::ExportTestStores own;
            answer->set_value(ExportImages::picture(own.stores, link).has_value());
        }).detach();
        auto future = answer->get_future();
        // Must stop the test on a timeout, since get() below would wait without limit.
        ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_FALSE(future.get());
    }
    // A link to a regular file is as good as the file.
    EXPECT_TRUE(ExportImages::picture(stores.stores, file("small.png", test::pngBytes({4, 4}))));
    ASSERT_TRUE(QFile::link(path("small.png"), path("small-link.png")));
    EXPECT_TRUE(ExportImages::picture(stores.stores, url("small-link.png")));
}

TEST_F(ExportImagesTest, WebPicturesComeOnceTheStoreHasThem)
{
    test::TestWebServer server;
    server.answer(200, encoded(filled({30, 10}, 144), "JPEG"));
    const QUrl web(server.origin() + "/p.jpg");

    // Starts the load and returns at once with nothing.
    EXPECT_FALSE(ExportImages::picture(stores.stores, web));
    auto* network = stores.pictures.findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(network);
    // The reply arrives through the event loop, which runs only in wait(), so a spy set up after
    // the call still catches it.
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    ASSERT_TRUE(finished.wait(10000));
    const std::optional<Picture> picture = ExportImages::picture(stores.stores, web);
    ASSERT_TRUE(picture);
    // The server sent a JPEG: unlike a file, a web picture goes out as a PNG and not as the bytes
    // received.
    EXPECT_EQ(picture->mime, "image/png");
    EXPECT_EQ(picture->ext, "png");
    EXPECT_EQ(pngPixels(picture->data), QSize(30, 10));
    EXPECT_EQ(picture->size, stores.pictures.image(web)->size);
}

TEST_F(ExportImagesTest, FormulasAreRenderedAtTwiceTheSizeAndShownAtHalf)
{
    const std::optional<ExportImages::Formula> formula
        = ExportImages::formula(stores.stores, QStringLiteral("\\frac{a}{b}"), false, 18);
    // The same formula rendered directly at 36, twice the 18 asked for above, gives the values to
    // halve.
    const std::optional<MathRenderer::Rendered> rendered
        = stores.math.render(QStringLiteral("\\frac{a}{b}"), 36, Qt::black, false);
    ASSERT_TRUE(formula);
    ASSERT_TRUE(rendered);
    EXPECT_EQ(formula->picture.size, rendered->size * 0.5);
    EXPECT_EQ(formula->descent, rendered->descent * 0.5);
    EXPECT_GT(formula->descent, 0);
    EXPECT_EQ(formula->picture.mime, "image/png");
    EXPECT_GE(pngPixels(formula->picture.data).width(), 2 * formula->picture.size.width());

    // \frac lacks its second argument, and a formula that cannot be rendered gives nothing.
    EXPECT_FALSE(ExportImages::formula(stores.stores, QStringLiteral("\\frac{a}"), false, 18));
}

TEST_F(ExportImagesTest, StillsOfPdfPagesAreCappedButKeepTheirSize)
{
    ASSERT_TRUE(test::writePdf(path("letter.pdf"), {612, 792}));
    ASSERT_TRUE(test::writePdf(path("poster.pdf"), {14400, 7200}));
    // Pages are drawn at two pixels per point: 612 x 792 becomes 1224 x 1584. The poster would
    // need 28800 x 14400, so its longer side is held to 1600 and the other follows in proportion.
    // The size stays the page's own in both cases.
    const struct {
        const char* name;
        QSizeF points;
        QSize pixels;
    } cases[] = {
        {"letter.pdf", {612, 792}, {1224, 1584}},
        {"poster.pdf", {14400, 7200}, {1600, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Picture> still = ExportImages::still(stores.stores, url(c.name));
        ASSERT_TRUE(still);
        EXPECT_EQ(still->size, c.points);
        EXPECT_EQ(still->mime, "image/png");
        const QSize pixels = pngPixels(still->data);
        EXPECT_LE(std::max(pixels.width(), pixels.height()), ExportImages::maximumStillSide);
        // One pixel either way allows for rounding.
        EXPECT_NEAR(pixels.width(), c.pixels.width(), 1);
        EXPECT_NEAR(pixels.height(), c.pixels.height(), 1);
    }
}

TEST_F(ExportImagesTest, StillsOfVideosAreFittedTurnedAndShownAtHalf)
{
    ASSERT_TRUE(test::writeVideo(path("wide.mp4"), {2000, 1000}, 0));
    ASSERT_TRUE(test::writeVideo(path("turned.mov"), {64, 36}, 90));
    ASSERT_TRUE(test::writeVideo(path("pasted.mp4"), {48, 32}, 0));
    // A pasted video waits outside the bundle until the document is saved.
    const QUrl missing = url("document.textbundle/assets/pasted.mp4");
    // Nothing exists at the missing path. The store leads from it to the waiting file, which is
    // the one the still is taken from.
    stores.media.addPending(missing, url("pasted.mp4"));
    // 2000 x 1000 is scaled down to 1600 x 800, the quarter turn swaps 64 x 36 to 36 x 64, and a
    // small video is not enlarged.
    const struct {
        const char* name;
        QUrl link;
        QSize pixels;
    } cases[] = {
        {"wide", url("wide.mp4"), {1600, 800}},
        {"turned", url("turned.mov"), {36, 64}},
        {"pasted", missing, {48, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Picture> still = ExportImages::still(stores.stores, c.link);
        ASSERT_TRUE(still);
        EXPECT_EQ(pngPixels(still->data), c.pixels);
        EXPECT_EQ(still->size, QSizeF(c.pixels) * 0.5);
    }
    EXPECT_FALSE(ExportImages::still(stores.stores, url("document.textbundle/assets/other.mp4")));
}

TEST_F(ExportImagesTest, AVideoStillIsTheFrameOnScreenAtHalfASecond)
{
    // With 25 frames in a second, half a second is 12.5 frames in, so frame 12 is showing, counted
    // from zero.
    const struct {
        const char* name;
        int frames;
        // The frame on screen at 0.5 s, or the last of a shorter clip.
        int frame;
    } cases[] = {
        {"one second.mp4", 25, 12},
        {"short.mp4", 2, 1},
        {"one frame.mp4", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeVideo(path(c.name), {32, 32}, 0, c.frames));
        const std::optional<Picture> still = ExportImages::still(stores.stores, url(c.name));
        ASSERT_TRUE(still);
        // Repeats the brightness ramp of the test videos, from 16 up to 216 over the clip. Frame
        // 12 of 25 has luma 16 + 200 * 12 / 24 = 116. The max() keeps a single frame from dividing
        // by zero.
        const int luma = 16 + 200 * c.frame / std::max(c.frames - 1, 1);
        // Video luma runs from 16 to 235 and is stretched to 0 to 255, so 116 becomes 116 and 216
        // becomes 232. In the long clip neighbouring frames lie about ten greys apart, so a
        // tolerance of 4 still tells them apart.
        const int grey = (luma - 16) * 255 / 219;
        EXPECT_NEAR(qGray(QImage::fromData(still->data).pixel(16, 16)), grey, 4);
    }
}

TEST_F(ExportImagesTest, StillsOfOtherLinks)
{
    const QUrl picture = file("picture.png", test::pngBytes({8, 6}, Qt::blue, 144));
    // For a picture file the still is the picture itself, with the same bytes and size.
    EXPECT_EQ(ExportImages::still(stores.stores, picture), ExportImages::picture(stores.stores, picture));
    EXPECT_FALSE(ExportImages::still(stores.stores, file("song.mp3", QByteArray(64, 'x'))));
    EXPECT_FALSE(ExportImages::still(stores.stores, file("broken.pdf", "%PDF-1.4 not really")));
    EXPECT_FALSE(ExportImages::still(stores.stores, url("absent.pdf")));
    EXPECT_FALSE(ExportImages::still(stores.stores, file("broken.mp4", QByteArray(4096, '\0'))));
}

} // namespace
} // namespace bw
