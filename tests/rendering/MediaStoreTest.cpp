/*
 * Checks how media files are told apart, found on disk and given a size for a text column. The
 * first displaySize call for a video or PDF returns a placeholder and has a probe read the file in
 * the background; once waitForLoads has returned, the same call gives the real proportions. Tests
 * of the sizing rules use a fake probe with known sizes, while others write small real files and
 * run the Libav and Qt PDF probes on them. A finished load is also announced through the shared
 * ImageStoreDidLoad center.
 */
#include "rendering/MediaStore.h"
#include "rendering/ImageStoreDidLoad.h"
#include "rendering/LibavVideoProbe.h"
#include "rendering/QtPdfProbe.h"

#include "support/TestPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Sizes by file name; it can be held back until the test lets it answer.
class FakeVideoProbe final : public VideoProbe {
public:
    explicit FakeVideoProbe(QHash<QString, QSizeF> sizes)
        : sizes(std::move(sizes))
    {
    }
    // Records the call and its thread before waiting at the gate, so a probe that is held back has
    // already been counted. A name missing from the table gives no size, as for a file without a
    // video track.
    std::optional<QSizeF> naturalSize(const QString& path) override
    {
        ++calls;
        offGuiThread = QThread::currentThread() != QCoreApplication::instance()->thread();
        // Passes straight through while the gate is open and blocks while the test holds its one
        // permit. Giving the permit back at once lets later calls through too.
        gate.acquire();
        gate.release();
        const auto size = sizes.constFind(QFileInfo(path).fileName());
        return size == sizes.constEnd() ? std::nullopt : std::optional<QSizeF>(*size);
    }

    // Keyed by bare file name, so tests need not know the path of their temporary folder.
    QHash<QString, QSizeF> sizes;
    QSemaphore gate{1};
    // Atomic, like the flag below, because the probe sets them on a worker thread and the test
    // reads them on its own.
    std::atomic<int> calls = 0;
    std::atomic<bool> offGuiThread = false;
};

// For tests that read no PDF but must still give the store a probe.
class NoPdfProbe final : public PdfProbe {
public:
    std::optional<QSizeF> firstPageSize(const QString&) override { return std::nullopt; }
};

TEST(MediaStore, TellsLiveMediaAndSoundByExtension)
{
    // Sound counts as live media too, so the audio files are true in both columns. The upper-case
    // MP4 shows that case is ignored, and still pictures, unknown extensions and names without one
    // are neither.
    const struct {
        const char* path;
        bool live;
        bool audio;
    } cases[] = {
        {"/m/a.mov", true, false},
        {"/m/a.mp4", true, false},
        {"/m/a.MP4", true, false},
        {"/m/a.m4a", true, true},
        {"/m/a.mp3", true, true},
        {"/m/a.pdf", true, false},
        {"/m/a.png", false, false},
        {"/m/a.gif", false, false},
        {"/m/a.xyz", false, false},
        {"/m/noextension", false, false},
    };
    for (const auto& c : cases) {
        const QUrl url = QUrl::fromLocalFile(c.path);
        EXPECT_EQ(MediaStore::isLive(url), c.live) << c.path;
        EXPECT_EQ(MediaStore::isAudio(url), c.audio) << c.path;
    }
}

TEST(MediaStore, PlaysInsertedMediaFromItsSourceUntilSaved)
{
    QTemporaryDir folder;
    const QUrl source = QUrl::fromLocalFile(folder.filePath("clip.mov"));
    const QUrl asset = QUrl::fromLocalFile(folder.filePath("Doc.textbundle/assets/clip.mov"));
    MediaStore store(std::make_unique<FakeVideoProbe>(QHash<QString, QSizeF>{}), std::make_unique<NoPdfProbe>());

    // With neither a file on disk nor a pending source there is nothing to play.
    EXPECT_FALSE(store.playableURL(asset));
    // Registered with a "./" in the path but looked up without it, so both spellings must lead to
    // the same entry.
    store.addPending(QUrl::fromLocalFile(folder.filePath("Doc.textbundle/./assets/clip.mov")), source);
    EXPECT_EQ(store.playableURL(asset), source);
    QDir(folder.path()).mkpath("Doc.textbundle/assets");
    ASSERT_TRUE(test::writeFile(asset.toLocalFile(), "saved"));
    // Once the file exists it wins over the pending source, though nothing has removed that entry.
    EXPECT_EQ(store.playableURL(asset), asset);

    const QUrl web(QStringLiteral("https://example.com/clip.mp4"));
    // A web address comes back unchanged, with no file or pending entry behind it.
    EXPECT_EQ(store.playableURL(web), web);
}

TEST(MediaStore, SizesMediaForTheColumn)
{
    QTemporaryDir folder;
    const QHash<QString, QSizeF> natural{
        {"wide.mp4", {1920, 1080}}, {"small.mp4", {240, 180}}, {"portrait.mov", {1080, 1920}}};
    MediaStore store(std::make_unique<FakeVideoProbe>(natural), std::make_unique<NoPdfProbe>());
    for (const char* name : {"wide.mp4", "small.mp4", "portrait.mov", "soundonly.mp4", "song.m4a"})
        ASSERT_TRUE(test::writeFile(folder.filePath(name), "media"));
    const auto url = [&](const char* name) { return QUrl::fromLocalFile(folder.filePath(name)); };

    // Sound gets a bar 52 high and at most 480 wide, narrowed to fit the column. No probe is
    // needed, so this holds before any load has finished.
    EXPECT_EQ(store.displaySize(url("song.m4a"), 600), QSizeF(480, 52));
    EXPECT_EQ(store.displaySize(url("song.m4a"), 300), QSizeF(300, 52));
    // The gate is open, so a probe may already have finished by now. The placeholder is still
    // expected, which means an answer must not take effect before waitForLoads.
    for (const char* name : {"wide.mp4", "small.mp4", "portrait.mov", "soundonly.mp4"})
        EXPECT_EQ(store.displaySize(url(name), 600), QSizeF(320, 180)) << name;
    // The placeholder shrinks with the column and keeps its shape: 200 × 180 / 320 = 112.5,
    // rounded to 113.
    EXPECT_EQ(store.displaySize(url("wide.mp4"), 200), QSizeF(200, 113));

    store.waitForLoads();
    // A video is as wide as it naturally is, but at least 320 and never wider than the column. The
    // wide one fills 600 and gets 600 × 1080 / 1920 = 337.5, rounded to 338. The small one grows
    // from 240 to 320, which makes it 320 × 180 / 240 = 240 high. Height has no limit, so the
    // portrait one reaches 1067.
    EXPECT_EQ(store.displaySize(url("wide.mp4"), 600), QSizeF(600, 338));
    EXPECT_EQ(store.displaySize(url("wide.mp4"), 1000), QSizeF(1000, 563));
    EXPECT_EQ(store.displaySize(url("small.mp4"), 600), QSizeF(320, 240));
    EXPECT_EQ(store.displaySize(url("small.mp4"), 200), QSizeF(200, 150));
    EXPECT_EQ(store.displaySize(url("portrait.mov"), 600), QSizeF(600, 1067));
    // Sound in a movie container has no video track: it keeps the placeholder.
    EXPECT_EQ(store.displaySize(url("soundonly.mp4"), 600), QSizeF(320, 180));
}

TEST(MediaStore, LearnsAVideoSizeOnceInTheBackground)
{
    QTemporaryDir folder;
    ASSERT_TRUE(test::writeFile(folder.filePath("wide.mp4"), "media"));
    const QUrl url = QUrl::fromLocalFile(folder.filePath("wide.mp4"));
    auto owned = std::make_unique<FakeVideoProbe>(QHash<QString, QSizeF>{{"wide.mp4", {1920, 1080}}});
    // Taken before the pointer is moved into the store. It stays valid because the store then owns
    // the same object.
    FakeVideoProbe& probe = *owned;
    MediaStore store(std::move(owned), std::make_unique<NoPdfProbe>());
    // The center is shared by the whole process, so notices still queued from earlier tests are
    // delivered before the spy starts counting.
    QCoreApplication::processEvents();
    QSignalSpy loaded(&ImageStoreDidLoad::center(), &ImageStoreDidLoad::posted);

    // Holding the gate keeps the first probe unanswered while the size is asked for again, so the
    // second request must join the load under way instead of starting another.
    probe.gate.acquire();
    store.displaySize(url, 600);
    store.displaySize(url, 600);
    probe.gate.release();
    store.waitForLoads();
    // The spy only counts signals that arrive during the wait, so the notice must come through the
    // event loop after waitForLoads has returned.
    ASSERT_TRUE(loaded.wait(10000));
    // Asking once the size is known must neither probe again nor post a second notice; the events
    // are processed so that a stray one would be seen.
    store.displaySize(url, 600);
    QCoreApplication::processEvents();

    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.offGuiThread);
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.at(0).at(0).toUrl(), url);
}

TEST(MediaStore, ReadsPdfPageSizesOffTheGuiThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(test::writePdf(folder.filePath("letter.pdf"), {612, 792}));
    ASSERT_TRUE(test::writePdf(folder.filePath("landscape.pdf"), {792, 612}));
    ASSERT_TRUE(test::writePdf(folder.filePath("a5.pdf"), {420, 595}));
    ASSERT_TRUE(test::writeFile(folder.filePath("broken.pdf"), "%PDF-1.4 nothing"));
    MediaStore store(std::make_unique<FakeVideoProbe>(QHash<QString, QSizeF>{}), std::make_unique<QtPdfProbe>());
    const auto url = [&](const char* name) { return QUrl::fromLocalFile(folder.filePath(name)); };

    // Until the page is read, a Letter page stands in.
    EXPECT_EQ(store.displaySize(url("landscape.pdf"), 600), QSizeF(600, 660));
    store.displaySize(url("a5.pdf"), 600);
    store.displaySize(url("letter.pdf"), 600);
    store.displaySize(url("broken.pdf"), 600);
    store.displaySize(url("missing.pdf"), 600);
    store.waitForLoads();

    EXPECT_EQ(store.displaySize(url("letter.pdf"), 600), QSizeF(600, 660));
    EXPECT_EQ(store.displaySize(url("landscape.pdf"), 600), QSizeF(600, 464));
    EXPECT_EQ(store.displaySize(url("a5.pdf"), 300), QSizeF(300, 330));
    // Unlike a small video, a page 420 points wide is enlarged to the full column.
    EXPECT_EQ(store.displaySize(url("a5.pdf"), 1000), QSizeF(1000, 1100));
    EXPECT_EQ(store.displaySize(url("broken.pdf"), 600), QSizeF(600, 660));
    EXPECT_EQ(store.displaySize(url("missing.pdf"), 600), QSizeF(600, 660));
}

TEST(MediaStore, SizesARecordingByItsTurnedVideoTrack)
{
    QTemporaryDir folder;
    // Both files hold 1920 × 1080 frames. The quarter turn swaps the sides, so the second is sized
    // as 1080 × 1920 and becomes 600 × 1067.
    const struct {
        const char* name;
        int rotation;
        QSizeF expected;
    } cases[] = {
        {"landscape.mp4", 0, {600, 338}},
        {"portrait.mp4", 90, {600, 1067}},
    };
    MediaStore store(std::make_unique<LibavVideoProbe>(), std::make_unique<NoPdfProbe>());
    for (const auto& c : cases) {
        ASSERT_TRUE(test::writeVideo(folder.filePath(c.name), {1920, 1080}, c.rotation)) << c.name;
        // The size returned here is only the placeholder; the call is made to start the load.
        store.displaySize(QUrl::fromLocalFile(folder.filePath(c.name)), 600);
    }
    store.waitForLoads();
    for (const auto& c : cases)
        EXPECT_EQ(store.displaySize(QUrl::fromLocalFile(folder.filePath(c.name)), 600), c.expected) << c.name;
}

TEST(LibavVideoProbe, ReadsTheTurnedSizeOfTheFirstVideoTrack)
{
    QTemporaryDir folder;
    // A quarter turn either way swaps width and height, while a half turn leaves them as they are.
    const struct {
        const char* name;
        int rotation;
        QSizeF expected;
    } cases[] = {
        {"flat.mp4", 0, {64, 36}},
        {"quarter.mp4", 90, {36, 64}},
        {"upside.mp4", 180, {64, 36}},
        {"back.mp4", -90, {36, 64}},
    };
    LibavVideoProbe probe;
    for (const auto& c : cases) {
        const QString path = folder.filePath(c.name);
        ASSERT_TRUE(test::writeVideo(path, {64, 36}, c.rotation)) << c.name;
        const std::optional<QSizeF> size = probe.naturalSize(path);
        ASSERT_TRUE(size) << c.name;
        EXPECT_NEAR(size->width(), c.expected.width(), 1e-6) << c.name;
        EXPECT_NEAR(size->height(), c.expected.height(), 1e-6) << c.name;
    }
    // The extension promises a video but the content is plain text, so the probe has to answer
    // from what it finds inside.
    ASSERT_TRUE(test::writeFile(folder.filePath("text.mp4"), "no video here"));
    EXPECT_FALSE(probe.naturalSize(folder.filePath("text.mp4")));
    EXPECT_FALSE(probe.naturalSize(folder.filePath("missing.mp4")));
}

// Opening a FIFO or reading a device would hold the probing worker for good: such links give no
// size, promptly.
TEST(MediaProbes, AnswerNothingForFifosDevicesAndFolders)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.mp4"));
    // Nobody ever opens the other end of this pipe, so a plain blocking open for reading would not
    // return.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.pdf")));
    LibavVideoProbe video;
    QtPdfProbe pdf;
    // Each path goes to both probes whatever its extension. They run on the test's own thread, so
    // a probe that blocked would stop the test here.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), folder.filePath(QStringLiteral("folder.pdf"))}) {
        EXPECT_FALSE(video.naturalSize(path)) << path.toStdString();
        EXPECT_FALSE(pdf.firstPageSize(path)) << path.toStdString();
    }
}

} // namespace
} // namespace bw
