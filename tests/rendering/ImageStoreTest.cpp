/*
 * Exercises the store that turns an address into a decoded picture, whether it comes from a file,
 * from registered bytes, from a renderer for a custom scheme or from the web. image() answers at
 * once, with nothing if the picture cannot be had yet, and a web fetch completes later through the
 * event loop. Caching is made visible by swapping the bytes of a file while keeping its date: the
 * old size coming back means the held picture was used. File dates and the store's clock are set
 * by the tests, so none has to sleep.
 */
#include "rendering/ImageStore.h"
#include "rendering/ImageStoreDidLoad.h"

#include "support/TestOutput.h"
#include "support/TestPictures.h"
#include "support/TestWebServer.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace bw {
namespace {

using test::pngBytes;
using test::writeFile;

// Makes the result easy to compare: a path for local files, otherwise the fully encoded address,
// so that %20 stays visible. An empty document stands for a text that has not been saved anywhere.
std::optional<QString> resolved(const QString& destination, const QString& document)
{
    const std::optional<QUrl> documentURL
        = document.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(document));
    const std::optional<QUrl> url = ImageStore::resolve(destination, documentURL);
    if (!url)
        return std::nullopt;
    return url->isLocalFile() ? url->toLocalFile() : url->toString(QUrl::FullyEncoded);
}

TEST(ImageStore, ResolvesDestinations)
{
    const QString home = QDir::homePath();
    // Rules shown by the rows: outer blanks are dropped, a valid escape is decoded while a broken
    // one such as %zz is kept, and a single letter before a colon is a file name, not a scheme. A
    // text bundle, in any case of its extension, is itself the base folder, whereas for a plain
    // note it is the folder around it. Without a document only relative paths fail.
    const struct {
        QString destination;
        QString document;
        std::optional<QString> expected;
    } cases[] = {
        {" \tpic.png  ", "/docs/note.md", "/docs/pic.png"},
        {"  \t ", "/docs/note.md", std::nullopt},
        {"my%20pic.png", "/docs/note.md", "/docs/my pic.png"},
        {"bad%zz.png", "/docs/note.md", "/docs/bad%zz.png"},
        {"https://example.com/a%20b.png", "/docs/note.md", "https://example.com/a%20b.png"},
        {"brellonwick-math:/3", "", "brellonwick-math:/3"},
        {"C:/pictures/p.png", "/docs/note.md", "/docs/C:/pictures/p.png"},
        {"assets/p.png", "/docs/Draft.TextBundle", "/docs/Draft.TextBundle/assets/p.png"},
        {"assets/p.png", "/docs/note.md", "/docs/assets/p.png"},
        {"../p.png", "/docs/sub/note.md", "/docs/p.png"},
        {"./a/../b/p.png", "/docs/note.md", "/docs/b/p.png"},
        {"p.png", "", std::nullopt},
        {"/abs/p.png", "", "/abs/p.png"},
        {"~/p.png", "", home + "/p.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolved(c.destination, c.document), c.expected) << c.destination.toStdString();
}

TEST(ImageStore, DisplaySizeFollowsAltHints)
{
    // The picture is 1000 × 500 throughout. The part after the last bar is the hint: 300 gives 300
    // × 150, and 1200x400 is scaled to the 600 column as 600 × 200. A hint that is no positive
    // number, or that starts with a blank, is ignored. Sides end up between 1 and 10000, so 0.2
    // gives 1 × 1.
    const struct {
        QString alt;
        // Zero or less means that there is no column to fit into.
        qreal column;
        QSizeF expected;
    } cases[] = {
        {"plain", 600, {600, 300}},
        {"a|300", 600, {300, 150}},
        {"a|300x100", 600, {300, 100}},
        {"a|1200x400", 600, {600, 200}},
        {"a|wide", 600, {600, 300}},
        {"a|100|300", 600, {300, 150}},
        {"a|x200", 600, {200, 100}},
        {"a|300x", 600, {300, 150}},
        {"a| 300", 600, {600, 300}},
        {"plain", 0, {1000, 500}},
        {"plain", -40, {1000, 500}},
        // Unbounded hints: only finite numbers count, and a picture stays within a sane size.
        {"a|inf", 600, {600, 300}},
        {"a|nan", 0, {1000, 500}},
        {"a|1e300", 0, {10000, 5000}},
        {"a|100x1e300", 600, {100, 10000}},
        {"a|-50", 600, {600, 300}},
        {"a|0.2", 600, {1, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageStore::displaySize({1000, 500}, c.alt, c.column), c.expected)
            << c.alt.toStdString() << " in " << c.column;
}

TEST(ImageStore, TakesThePointSizeFromTheFileResolution)
{
    QTemporaryDir folder;
    const struct {
        // A point is 1/72 inch, so 40 pixels at 96 dots per inch are 40 × 72 / 96 = 30 points.
        int dotsPerInch;
        QSizeF expected;
    } cases[] = {{144, {20, 10}}, {96, {30, 15}}, {72, {40, 20}}};
    ImageStore store;
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("p%1.png").arg(c.dotsPerInch));
        ASSERT_TRUE(writeFile(path, pngBytes({40, 20}, Qt::red, c.dotsPerInch)));
        const auto picture = store.image(QUrl::fromLocalFile(path));
        ASSERT_TRUE(picture) << c.dotsPerInch;
        EXPECT_EQ(picture->size, c.expected) << c.dotsPerInch;
        // The resolution changes the size on the page only; the decoded pixels stay as they are.
        EXPECT_EQ(picture->image.size(), QSize(40, 20)) << c.dotsPerInch;
    }
    // A PNG that states no resolution: a pixel is a point.
    const auto plain = store.image(QUrl::fromLocalFile(test::fixturePath("picture-placement/wide.png")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size, QSizeF(100, 50));
    // Registered bytes follow the same rule, with no file behind the address.
    store.registerPicture(pngBytes({40, 20}, Qt::red, 144), QUrl::fromLocalFile(folder.filePath("pasted.png")));
    EXPECT_EQ(store.image(QUrl::fromLocalFile(folder.filePath("pasted.png")))->size, QSizeF(20, 10));
}

// Call this after writing, since a write moves the date again. ReadWrite is needed because Qt
// empties a file opened with WriteOnly alone.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

TEST(ImageStore, DecodesAFileOncePerModificationDate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("p.png");
    const QUrl url = QUrl::fromLocalFile(path);
    // Far enough back that the later steps of 10 and 20 seconds are distinct dates and still in
    // the past.
    const QDateTime first = QDateTime::currentDateTime().addSecs(-100);
    ImageStore store;

    ASSERT_TRUE(writeFile(path, "not a picture"));
    setModified(path, first);
    EXPECT_FALSE(store.image(url));

    // New bytes under the same date: the failure stands until the file's date changes.
    ASSERT_TRUE(writeFile(path, pngBytes({8, 4})));
    // Puts the old date back, so the store has no sign that the bytes are new.
    setModified(path, first);
    EXPECT_FALSE(store.image(url));

    // Only the date moves here; the bytes are the ones just refused.
    setModified(path, first.addSecs(10));
    const auto picture = store.image(url);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size, QSizeF(8, 4));

    ASSERT_TRUE(writeFile(path, pngBytes({30, 6})));
    setModified(path, first.addSecs(20));
    EXPECT_EQ(store.image(url)->size, QSizeF(30, 6));

    QFile::remove(path);
    // A picture already decoded must not outlive its file.
    EXPECT_FALSE(store.image(url));
}

TEST(ImageStore, RegisteredBytesWinUntilTheFileChanges)
{
    // Covers a paste whose file is yet to be written as well as one that replaces a file already
    // there.
    for (const bool fileExists : {false, true}) {
        QTemporaryDir folder;
        const QString path = folder.filePath("assets/pasted.png");
        const QUrl url = QUrl::fromLocalFile(path);
        ImageStore store;
        if (fileExists) {
            QDir(folder.path()).mkpath("assets");
            ASSERT_TRUE(writeFile(path, pngBytes({5, 5})));
            // An old date, so that the write further down is certain to give the file a different
            // one.
            setModified(path, QDateTime::currentDateTime().addSecs(-100));
        }
        store.registerPicture(pngBytes({12, 6}), url);
        // The registered 12 × 6 wins even over the 5 × 5 already on disk.
        EXPECT_EQ(store.image(url)->size, QSizeF(12, 6)) << fileExists;

        QDir(folder.path()).mkpath("assets");
        ASSERT_TRUE(writeFile(path, pngBytes({20, 20})));
        // A file that appears where there was none counts as a change just like a newer date.
        EXPECT_EQ(store.image(url)->size, QSizeF(20, 20)) << fileExists;
    }
}

TEST(ImageStore, IgnoresRegisteredBytesThatAreNoPicture)
{
    QTemporaryDir folder;
    const QUrl url = QUrl::fromLocalFile(folder.filePath("p.png"));
    ImageStore store;
    // The call reports nothing; the bad bytes show only in image() finding no picture, as there is
    // no file to fall back on.
    store.registerPicture("garbage", url);
    EXPECT_FALSE(store.image(url));
}

TEST(ImageStore, KeepsTheBytesOfAnimatedPictures)
{
    QTemporaryDir folder;
    const QString gif = folder.filePath("moving.gif");
    const QString png = folder.filePath("still.png");
    ASSERT_TRUE(writeFile(gif, test::twoFrameGif()));
    ASSERT_TRUE(writeFile(png, pngBytes({4, 4})));
    ImageStore store;
    // The original bytes come back unchanged, since a decoded picture would hold a single frame. A
    // still picture gives nothing.
    EXPECT_EQ(store.animationData(QUrl::fromLocalFile(gif)), test::twoFrameGif());
    EXPECT_FALSE(store.animationData(QUrl::fromLocalFile(png)));

    const QUrl pasted = QUrl::fromLocalFile(folder.filePath("pasted.gif"));
    store.registerPicture(test::twoFrameGif(), pasted);
    EXPECT_TRUE(store.animationData(pasted));
}

TEST(ImageStore, AsksTheRendererOfARegisteredScheme)
{
    ImageStore store;
    const QUrl formula(QStringLiteral("brellonwick-math:/7"));
    // Asked before a resolver is set, and the failure must not be remembered: the same address
    // succeeds below.
    EXPECT_FALSE(store.image(formula));
    // The resolver may itself decline by returning nothing, as it does for /8. Other schemes never
    // reach it.
    store.setSchemeResolver(QStringLiteral("brellonwick-math"), [](const QUrl& url) -> std::optional<Picture> {
        if (url.path() != u"/7")
            return std::nullopt;
        return Picture{QImage(6, 3, QImage::Format_ARGB32), QSizeF(6, 3)};
    });
    EXPECT_EQ(store.image(formula)->size, QSizeF(6, 3));
    EXPECT_FALSE(store.image(QUrl(QStringLiteral("brellonwick-math:/8"))));
    EXPECT_FALSE(store.image(QUrl(QStringLiteral("brellonwick-table:/7"))));
}

TEST(ImageStore, KnowsARenderingIsNoAnimationWithoutDrawingIt)
{
    ImageStore store;
    // Counts calls of the resolver: the scheme alone must settle the question, without the cost of
    // a rendering.
    int drawn = 0;
    store.setSchemeResolver(QStringLiteral("brellonwick-table"), [&drawn](const QUrl&) -> std::optional<Picture> {
        ++drawn;
        return Picture{QImage(6, 3, QImage::Format_ARGB32), QSizeF(6, 3)};
    });
    EXPECT_FALSE(store.animationData(QUrl(QStringLiteral("brellonwick-table:/1"))));
    EXPECT_EQ(drawn, 0);
}

// The store's network manager reports every finished transfer before the store hears of it.
void waitForTransfer(ImageStore& store)
{
    // The manager is made with the first fetch, so call this only after image() has asked for a
    // web picture. A failed assertion here ends the helper, not the test.
    auto* network = store.findChild<QNetworkAccessManager*>();
    ASSERT_TRUE(network);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    ASSERT_TRUE(finished.wait(10000));
}

TEST(ImageStore, FetchesAWebPictureOnceAndAnnouncesIt)
{
    test::TestWebServer server;
    server.answer(200, pngBytes({30, 10}));
    const QUrl url(server.origin() + "/p.png");
    // Announcements that earlier tests left queued go out before this one listens.
    QCoreApplication::processEvents();
    // The announcement centre is shared by all stores in the process, so the spy would also count
    // what other tests post.
    QSignalSpy loaded(&ImageStoreDidLoad::center(), &ImageStoreDidLoad::posted);
    ImageStore store;

    EXPECT_FALSE(store.image(url));
    // The event loop has not run between the two calls, so the first fetch is still under way and
    // must be joined, not repeated.
    EXPECT_FALSE(store.image(url));
    ASSERT_TRUE(loaded.wait(10000));
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toUrl(), url);
    EXPECT_EQ(server.paths(), QList<QByteArray>{"/p.png"});
    ASSERT_TRUE(store.image(url));
    EXPECT_EQ(store.image(url)->size, QSizeF(30, 10));
}

TEST(ImageStore, RetriesAFailedWebPictureAfterAMinute)
{
    // Three ways to fail: an error status even though the body is a good picture, a body that is
    // no picture, and a picture above a limit of 300 bytes.
    const struct {
        const char* name;
        int status;
        QByteArray body;
        qint64 limit;
    } cases[] = {
        {"not found", 404, pngBytes({4, 4}), ImageStore::defaultMaximumDownloadBytes},
        {"no picture", 200, "<html>", ImageStore::defaultMaximumDownloadBytes},
        {"too large", 200, pngBytes({400, 400}, Qt::blue), 300},
    };
    for (const auto& c : cases) {
        test::TestWebServer server;
        server.answer(c.status, c.body);
        const QUrl url(server.origin() + "/p.png");
        QDateTime now = QDateTime::currentDateTimeUtc();
        // The clock is captured by reference, so moving now moves the store's time as well.
        ImageStore store([&now] { return now; });
        store.setMaximumDownloadBytes(c.limit);

        EXPECT_FALSE(store.image(url)) << c.name;
        waitForTransfer(store);
        // At 59 seconds the failure still stands, and the server must not see a second request.
        now = now.addSecs(59);
        EXPECT_FALSE(store.image(url)) << c.name;
        EXPECT_EQ(server.paths().size(), 1) << c.name;

        server.answer(200, pngBytes({4, 4}));
        now = now.addSecs(1);
        // At 60 seconds this call starts the new fetch but still has nothing to return; the
        // picture is there only after the transfer. In the last case the small picture must also
        // fit the 300 bytes.
        EXPECT_FALSE(store.image(url)) << c.name;
        waitForTransfer(store);
        EXPECT_EQ(server.paths().size(), 2) << c.name;
        EXPECT_TRUE(store.image(url)) << c.name;
    }
}

TEST(ImageStore, DoesNotFetchWebMediaAsPictures)
{
    test::TestWebServer server;
    server.answer(200, pngBytes({4, 4}));
    ImageStore store;
    // The server would answer each of these with a valid picture, so the refusal has to come from
    // the address alone.
    for (const char* path : {"/clip.mp4", "/paper.pdf", "/song.mp3"})
        EXPECT_FALSE(store.image(QUrl(server.origin() + path))) << path;
    // One real fetch gives the wait something to end on; the list of requests then shows that the
    // media were not asked for.
    EXPECT_FALSE(store.image(QUrl(server.origin() + "/p.png")));
    waitForTransfer(store);
    EXPECT_EQ(server.paths(), QList<QByteArray>{"/p.png"});
}

// An export asks from a worker thread: it gets what the store holds or can read, and never starts a
// fetch there, away from the thread the store's network lives on.
TEST(ImageStore, AnswersAnotherThreadWithoutFetchingThere)
{
    QTemporaryDir folder;
    const QUrl pasted = QUrl::fromLocalFile(folder.filePath("assets/pasted.png"));
    const QString file = folder.filePath("shot.png");
    ASSERT_TRUE(writeFile(file, pngBytes({7, 3})));
    test::TestWebServer server;
    server.answer(200, pngBytes({30, 10}));
    const QUrl web(server.origin() + "/p.png");
    ImageStore store;
    store.registerPicture(pngBytes({12, 6}), pasted);

    // Written by the worker and read only after wait() has returned, so they need no lock.
    std::optional<Picture> fromPasted, fromFile, fromWeb;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        fromPasted = store.image(pasted);
        fromFile = store.image(QUrl::fromLocalFile(file));
        fromWeb = store.image(web);
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_TRUE(fromPasted && fromFile);
    EXPECT_EQ(fromPasted->size, QSizeF(12, 6));
    EXPECT_EQ(fromFile->size, QSizeF(7, 3));
    EXPECT_FALSE(fromWeb);
    // No network manager yet: the worker's question has not even prepared a fetch.
    EXPECT_EQ(store.findChild<QNetworkAccessManager*>(), nullptr);

    // The same question on the store's own thread does start one. The worker's empty answer was
    // therefore not noted as a failure, which would have held the fetch back for a minute.
    EXPECT_FALSE(store.image(web));
    waitForTransfer(store);
    ASSERT_TRUE(store.image(web));
    EXPECT_EQ(store.image(web)->size, QSizeF(30, 10));
}

TEST(ImageStore, CameraPhotosAreDecodedAtMostAPagesWorthAndStayTogether)
{
    QTemporaryDir folder;
    ImageStore store;
    const QDateTime written = QDateTime::currentDateTime().addSecs(-100);
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
        // 12 million pixels, or 48 MB at 4 bytes each. At 144 dots per inch that is 2000 × 1500
        // points.
        ASSERT_TRUE(writeFile(path, pngBytes({4000, 3000}, Qt::red, 144)));
        setModified(path, written);
        urls.append(QUrl::fromLocalFile(path));
        const auto picture = store.image(urls.back());
        ASSERT_TRUE(picture);
        // The size in points still comes from the full picture, however much smaller it was
        // decoded.
        EXPECT_EQ(picture->size, QSizeF(2000, 1500));
        const QSize pixels = picture->image.size();
        // Widened before multiplying, so the product cannot overflow an int.
        EXPECT_LE(qint64(pixels.width()) * pixels.height(), ImageStore::largestDecodedPixels);
        // Whole pixels cannot keep the proportion exactly, hence the tolerance.
        EXPECT_NEAR(qreal(pixels.width()) / pixels.height(), 4.0 / 3.0, 0.01);
    }
    // Decoded whole, three photos outgrow the file table and each restyle would decode them
    // again: the first is still the one decoded, though other bytes now stand under its date.
    ASSERT_TRUE(writeFile(urls[0].toLocalFile(), pngBytes({50, 50})));
    // With the date unchanged, 50 × 50 could show up only if the first photo had been dropped and
    // read again.
    setModified(urls[0].toLocalFile(), written);
    EXPECT_EQ(store.image(urls[0])->size, QSizeF(2000, 1500));
}

TEST(ImageStore, EvictsTheLeastRecentlyUsedPictures)
{
    QTemporaryDir folder;
    // Each picture takes 100 × 100 × 4 bytes; the file table holds half the budget.
    ImageStore store({}, 2 * 100 * 100 * 4 * 2);
    const QDateTime written = QDateTime::currentDateTime().addSecs(-100);
    QList<QUrl> urls;
    for (int i = 0; i < 3; ++i) {
        const QString path = folder.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(writeFile(path, pngBytes({100, 100})));
        setModified(path, written);
        urls.append(QUrl::fromLocalFile(path));
    }
    ASSERT_TRUE(store.image(urls[0]));
    ASSERT_TRUE(store.image(urls[1]));
    // Using the first picture again leaves the second as the one unused for longest, so loading
    // the third pushes the second out.
    ASSERT_TRUE(store.image(urls[0]));
    ASSERT_TRUE(store.image(urls[2]));
    // The second picture went; its file is read again, and its replacement shows.
    ASSERT_TRUE(writeFile(urls[1].toLocalFile(), pngBytes({50, 50})));
    // The same date as before, so only an eviction can explain the new bytes being read.
    setModified(urls[1].toLocalFile(), written);
    EXPECT_EQ(store.image(urls[1])->size, QSizeF(50, 50));
}

} // namespace
} // namespace bw
