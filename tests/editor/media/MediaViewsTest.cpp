/*
 * Checks that the live views for videos, sounds, animated pictures and PDFs follow the links in
 * the text. MediaViews::update takes the placements, a host and a function giving each placement's
 * frame, and it keeps, moves, makes or removes views by a key of URL and occurrence. Most tests
 * hand it makers that return plain widgets and count what happens to them, while a few use the
 * real makers. The last fixture runs the same rules in a whole editor, through deleting, undoing
 * and cutting. Opening a PDF and destroying a view can happen after the update, so tests settle
 * the event loop before counting.
 */
#include "editor/media/MediaViews.h"

#include "EditorFixture.h"
#include "editor/media/MediaPlayerView.h"
#include "editor/media/PdfLiveView.h"
#include "editor/media/ScrollPassThrough.h"
#include "rendering/ImageStore.h"
#include "rendering/MediaStore.h"
#include "support/TestPictures.h"

#include <QAbstractScrollArea>
#include <QFile>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace bw {
namespace {

// Views that count what is made, paused and destroyed, and PDFs "opened" by a counted opener that
// reads the file's first bytes.
struct FakeMakers {
    int made = 0;
    int destroyed = 0;
    int paused = 0;
    int opened = 0;
    QStringList kinds;

    // Only players get a pause function, so the paused count does not rise for animations or PDFs.
    LiveView track(QWidget* host, const QString& kind, bool scrollsItself = false)
    {
        auto* widget = new QWidget(host);
        ++made;
        kinds.append(kind);
        // The callback writes to this object, so the counters have to outlive the widgets made
        // here.
        QObject::connect(widget, &QObject::destroyed, [this] { ++destroyed; });
        return {widget, kind == u"player" ? std::function<void()>([this] { ++paused; }) : nullptr, scrollsItself};
    }

    LiveViewMakers makers()
    {
        LiveViewMakers m;
        m.pdf = [this](const QString& path, QWidget* host, std::function<void()> failed) {
            LiveView view = track(host, QStringLiteral("pdf"), true);
            // Puts the opening off until the event loop runs, after the update has returned. The
            // widget as context drops the call if the view is destroyed first.
            QTimer::singleShot(0, view.widget, [this, path, failed] {
                ++opened;
                QFile file(path);
                // A missing or unreadable file and one without the PDF signature fail in the same
                // way.
                if (!file.open(QIODevice::ReadOnly) || !file.read(5).startsWith("%PDF-"))
                    failed();
            });
            return view;
        };
        m.animation = [this](const QByteArray&, QWidget* host) { return track(host, QStringLiteral("animation")); };
        m.player = [this](const QUrl&, bool, QWidget* host) { return track(host, QStringLiteral("player")); };
        return m;
    }
};

// Each placement stands at the y of its range's location, 100 × 50.
std::optional<QRectF> frameAtLocation(const ImagePlacement& placement)
{
    // Using the location as y lets a test read a view's expected position straight from its
    // placement.
    return QRectF(0, placement.range.location, placement.size.width(), placement.size.height());
}

void settle()
{
    // The order matters: the first call runs the put-off openings, which may ask for a view to be
    // removed. The second carries out deferred deletions, which processEvents alone may leave
    // waiting.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MediaViewsTest : public ::testing::Test {
protected:
    MediaViewsTest()
    {
        // High enough for every placement in these tests to lie inside the host.
        host.resize(400, 2000);
        // The bytes of the video and the sound are never decoded by the fake makers. The GIF and
        // the PNG are real, because their content decides whether they get a view.
        test::writeFile(path("clip.mp4"), "video");
        test::writeFile(path("sound.wav"), "sound");
        test::writeFile(path("moving.gif"), test::gif(3));
        test::writeFile(path("still.png"), test::pngBytes({2, 2}));
    }

    QString path(const QString& name) const { return folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    ImagePlacement at(const QString& name, qsizetype location) const
    {
        return {{location, 1}, url(name), QSizeF(100, 50)};
    }
    QString key(const QString& name, int occurrence) const { return MediaViews::key(url(name), occurrence); }
    void update(const std::vector<ImagePlacement>& placements)
    {
        views.update(placements, &host, frameAtLocation);
        settle();
    }

    QTemporaryDir folder;
    QWidget host;
    ImageStore pictures;
    MediaStore media;
    FakeMakers fakes;
    // Declared last so that it is destroyed first, with its widgets, while the counters and stores
    // it refers to still exist.
    MediaViews views{pictures, media, fakes.makers()};
};

TEST_F(MediaViewsTest, UpdatesFollowThePlacementsByKey)
{
    struct Pass {
        std::vector<std::pair<QString, qsizetype>> placements;
        // Key and the y its view stands at.
        std::vector<std::pair<QString, int>> views;
        // These three are totals since the start of the case, not counts for one pass.
        int made;
        int destroyed;
        int paused;
        // Keys whose view is the widget of the pass before.
        QStringList kept;
    };
    struct Case {
        const char* name;
        std::vector<Pass> passes;
    };
    const QString clip = QStringLiteral("clip.mp4");
    // In the first case the two links have the keys #0 and #1. Once the first link is gone, the
    // other becomes occurrence 0 and takes over the view of #0, which moves to 240. The view of #1
    // is the one paused and destroyed, so made stays at 2.
    const std::vector<Case> cases{
        {"the same video twice, then its first link deleted",
            {{{{clip, 10}, {clip, 300}}, {{"clip.mp4#0", 10}, {"clip.mp4#1", 300}}, 2, 0, 0, {}},
                {{{clip, 240}}, {{"clip.mp4#0", 240}}, 2, 1, 1, {"clip.mp4#0"}}}},
        {"text typed above a video",
            {{{{clip, 10}}, {{"clip.mp4#0", 10}}, 1, 0, 0, {}},
                {{{clip, 31}}, {{"clip.mp4#0", 31}}, 1, 0, 0, {"clip.mp4#0"}}}},
        {"the link of a playing video removed",
            {{{{clip, 10}, {"sound.wav", 200}}, {{"clip.mp4#0", 10}, {"sound.wav#0", 200}}, 2, 0, 0, {}},
                {{{"sound.wav", 150}}, {{"sound.wav#0", 150}}, 2, 1, 1, {"sound.wav#0"}}}},
        {"a still picture's link changed to a video's",
            {{{{"still.png", 10}}, {}, 0, 0, 0, {}}, {{{clip, 10}}, {{"clip.mp4#0", 10}}, 1, 0, 0, {}}}},
        {"an animated GIF and a still PNG",
            {{{{"moving.gif", 10}, {"still.png", 100}}, {{"moving.gif#0", 10}}, 1, 0, 0, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh counters and views for each case, declared in this order so that the counters
        // outlive the views.
        FakeMakers counts;
        MediaViews under(pictures, media, counts.makers());
        std::map<QString, QWidget*> before;
        for (const Pass& pass : c.passes) {
            std::vector<ImagePlacement> placements;
            for (const auto& [name, location] : pass.placements)
                placements.push_back(at(name, location));
            under.update(placements, &host, frameAtLocation);
            settle();
            QStringList keys;
            for (const auto& [suffix, y] : pass.views) {
                // Splits a short name such as "clip.mp4#1" into file and occurrence, since the
                // full key contains the URL of the temporary folder.
                const QString name = suffix.section(u'#', 0, 0);
                const QString k = key(name, suffix.section(u'#', 1).toInt());
                keys.append(k);
                ASSERT_NE(under.view(k), nullptr) << suffix.toStdString();
                EXPECT_EQ(under.view(k)->geometry(), QRect(0, y, 100, 50)) << suffix.toStdString();
            }
            // The expected keys are sorted because keys() is compared as an ordered list.
            keys.sort();
            EXPECT_EQ(under.keys(), keys);
            EXPECT_EQ(counts.made, pass.made);
            EXPECT_EQ(counts.destroyed, pass.destroyed);
            EXPECT_EQ(counts.paused, pass.paused);
            for (const QString& suffix : pass.kept) {
                const QString k = key(suffix.section(u'#', 0, 0), suffix.section(u'#', 1).toInt());
                // The same widget, not just the same key: a view that was made anew would lose its
                // playback.
                EXPECT_EQ(under.view(k), before[k]) << suffix.toStdString();
            }
            // Rebuilt after each pass, so kept views are compared with the pass directly before.
            before.clear();
            for (const QString& k : under.keys())
                before[k] = under.view(k);
        }
    }
}

TEST_F(MediaViewsTest, KindsGetTheirOwnMakers)
{
    // The file must exist, as no view is made for a missing PDF.
    test::writePdf(path("page.pdf"), {200, 200});
    update({at("clip.mp4", 0), at("sound.wav", 60), at("moving.gif", 120), at("page.pdf", 180)});
    EXPECT_EQ(fakes.kinds, QStringList({"player", "player", "animation", "pdf"}));
}

TEST_F(MediaViewsTest, AViewWhosePlacementHasNoPlaceIsPausedAndRemoved)
{
    update({at("clip.mp4", 10), at("moving.gif", 100)});
    ASSERT_EQ(views.keys().size(), 2);
    // The video is still among the placements, but its frame function gives nothing for location
    // 90. A view without a place must go as if its link had been removed.
    views.update({at("clip.mp4", 90), at("moving.gif", 100)}, &host, [](const ImagePlacement& placement) {
        return placement.range.location == 100 ? frameAtLocation(placement) : std::nullopt;
    });
    settle();
    EXPECT_EQ(views.keys(), QStringList{key("moving.gif", 0)});
    EXPECT_EQ(fakes.paused, 1);
    EXPECT_EQ(fakes.destroyed, 1);
}

TEST_F(MediaViewsTest, AMissingPdfIsNotTriedAgainUntilItsFileAppears)
{
    const std::vector<ImagePlacement> placements{at("later.pdf", 0)};
    for (int pass = 0; pass < 3; ++pass)
        update(placements);
    // Not even a widget is made for the missing file, so repeated passes cost no failed views.
    EXPECT_EQ(fakes.made, 0);
    EXPECT_TRUE(views.keys().isEmpty());

    ASSERT_TRUE(test::writePdf(path("later.pdf"), {200, 200}));
    update(placements);
    EXPECT_EQ(views.keys(), QStringList{key("later.pdf", 0)});
    EXPECT_EQ(fakes.opened, 1);
}

TEST_F(MediaViewsTest, ABrokenPdfIsOpenedOnceUntilItsFileChanges)
{
    const QString broken = path("broken.pdf");
    test::writeFile(broken, "not a pdf");
    const std::vector<ImagePlacement> placements{at("broken.pdf", 0)};
    update(placements);
    // The file is opened after the pass, never inside it.
    EXPECT_EQ(fakes.opened, 1);
    EXPECT_TRUE(views.keys().isEmpty());
    for (int pass = 0; pass < 3; ++pass)
        update(placements);
    // The failure is remembered: three more passes neither make a view nor open the file again.
    EXPECT_EQ(fakes.opened, 1);
    EXPECT_EQ(fakes.made, 1);

    ASSERT_TRUE(test::writePdf(broken, {200, 200}));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the modification time well ahead, since two writes in quick succession may otherwise
    // carry the same time and look like no change.
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();
    update(placements);
    EXPECT_EQ(fakes.opened, 2);
    EXPECT_EQ(views.keys(), QStringList{key("broken.pdf", 0)});
}

TEST_F(MediaViewsTest, ARealPdfViewOpensAfterThePassAndABrokenOneGoes)
{
    // Without makers passed in, the real views are built.
    MediaViews real(pictures, media);
    ASSERT_TRUE(test::writePdf(path("page.pdf"), {200, 200}));
    test::writeFile(path("broken.pdf"), "%PDF-1.4 broken");
    // Calls update directly and not through the fixture's helper, which would settle at once and
    // hide the state right after the pass.
    real.update({at("page.pdf", 0), at("broken.pdf", 100)}, &host, frameAtLocation);
    auto* pdf = qobject_cast<PdfLiveView*>(real.view(key("page.pdf", 0)));
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->document(), nullptr);
    // The broken file still has its view here, since it has not been opened yet. It goes when the
    // opening fails in settle.
    EXPECT_NE(real.view(key("broken.pdf", 0)), nullptr);
    settle();
    ASSERT_NE(pdf->document(), nullptr);
    EXPECT_EQ(pdf->document()->pageCount(), 1);
    EXPECT_EQ(real.keys(), QStringList{key("page.pdf", 0)});
}

TEST_F(MediaViewsTest, OnlyVideoBarsHaveFullScreen)
{
    MediaViews real(pictures, media);
    real.update({at("clip.mp4", 0), at("sound.wav", 100)}, &host, frameAtLocation);
    auto* video = qobject_cast<MediaPlayerView*>(real.view(key("clip.mp4", 0)));
    auto* sound = qobject_cast<MediaPlayerView*>(real.view(key("sound.wav", 0)));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(video->hasFullScreenButton());
    EXPECT_FALSE(sound->hasFullScreenButton());
}

TEST_F(MediaViewsTest, APictureFileThatTurnsAnimatedGetsAViewOnceItIsLookedAtAgain)
{
    std::chrono::steady_clock::time_point now;
    // A clock set by the test lets the recheck interval pass without waiting.
    views.setClock([&now] { return now; });
    const std::vector<ImagePlacement> placements{at("still.png", 0)};
    update(placements);
    EXPECT_TRUE(views.keys().isEmpty());
    // The name stays still.png, so the view can only come from looking at the content again.
    test::writeFile(path("still.png"), test::gif(3));
    QFile file(path("still.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    file.close();
    now += std::chrono::milliseconds(MediaViews::animationRecheckMs / 2);
    update(placements);
    EXPECT_TRUE(views.keys().isEmpty()) << "looked at the file again within the recheck interval";
    // One and a half intervals have now passed since the first look, enough for the file to be
    // read again.
    now += std::chrono::milliseconds(MediaViews::animationRecheckMs);
    update(placements);
    EXPECT_EQ(views.keys(), QStringList{key("still.png", 0)});
    EXPECT_EQ(fakes.kinds, QStringList{"animation"});
}

TEST_F(MediaViewsTest, DestroyingTheViewsDestroysTheirWidgets)
{
    auto owned = std::make_unique<MediaViews>(pictures, media, fakes.makers());
    owned->update({at("clip.mp4", 0), at("moving.gif", 100)}, &host, frameAtLocation);
    owned.reset();
    // Counted without settling: the widgets have to be gone as soon as the owner is, not at a
    // later deferred deletion.
    EXPECT_EQ(fakes.destroyed, 2);
    EXPECT_TRUE(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
}


// A video, an animated picture and a PDF in a whole editor: their views live exactly as long as
// their links do, whatever the text becomes.
class MediaViewsInEditorTest : public ::testing::Test {
protected:
    MediaViewsInEditorTest()
    {
        // A constructor cannot use the ASSERT macros, so the outcome is kept and each test asserts
        // it first.
        written = test::writeVideo(folder.filePath(QStringLiteral("clip.mp4")), {64, 48}, 0, 75)
            && test::writeFile(folder.filePath(QStringLiteral("moving.gif")), test::gif(3))
            && test::writePdf(folder.filePath(QStringLiteral("page.pdf")), {200, 200});
    }

    std::unique_ptr<test::EditorFixture> open(const QString& text) const
    {
        EditorInputs inputs;
        // Gives the document a place in the folder, so relative links such as clip.mp4 lead to the
        // files written there.
        inputs.fileURL = QUrl::fromLocalFile(folder.filePath(QStringLiteral("notes.md")));
        return std::make_unique<test::EditorFixture>(text, false, inputs);
    }

    static QList<MediaPlayerView*> players(const test::EditorFixture& editor)
    {
        return editor.view().viewport()->findChildren<MediaPlayerView*>();
    }

    // Starts the one video, waits until it has played a little and answers it.
    static MediaPlayerView* play(const test::EditorFixture& editor)
    {
        settle();
        const QList<MediaPlayerView*> found = players(editor);
        // Null unless there is exactly one player, so a missing or doubled view fails the calling
        // test.
        if (found.size() != 1)
            return nullptr;
        found.front()->play();
        const bool played = QTest::qWaitFor([&] { return found.front()->position() > 0; }, 10000);
        return played ? found.front() : nullptr;
    }

    static QStringList viewKeys(const test::EditorFixture& editor) { return editor.view().mediaViews().keys(); }

    QTemporaryDir folder;
    bool written = false;
};

TEST_F(MediaViewsInEditorTest, DeletingEverythingRemovesEveryViewAndStopsThePlayer)
{
    ASSERT_TRUE(written);
    auto editor = open(QStringLiteral("Intro\n\n![](clip.mp4)\n\n![](moving.gif)\n\n![](page.pdf)\n\nEnd"));
    // QPointer turns null when the widget is destroyed, so the checks after the deletion can look
    // at it without touching freed memory.
    QPointer<MediaPlayerView> player = play(*editor);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(viewKeys(*editor).size(), 3);

    editor->view().selectAll();
    QTest::keyClick(&editor->view(), Qt::Key_Backspace);
    settle();
    ASSERT_TRUE(editor->text().isEmpty());
    EXPECT_TRUE(viewKeys(*editor).isEmpty());
    // Either outcome will do: the player is gone, or it has at least stopped.
    EXPECT_TRUE(player.isNull() || !player->isPlaying());
    EXPECT_TRUE(players(*editor).isEmpty());
}

TEST_F(MediaViewsInEditorTest, UndoingAVideosInsertionIntoAnEmptyDocumentRemovesItsView)
{
    ASSERT_TRUE(written);
    auto editor = open(QString());
    editor->type(QStringLiteral("![](clip.mp4)"));
    QPointer<MediaPlayerView> player = play(*editor);
    ASSERT_NE(player, nullptr);

    // Typing may be split into several undo steps, so undo repeats until the text is empty. The
    // canUndo check ends the loop if it never gets there.
    while (!editor->text().isEmpty() && editor->view().canUndo())
        editor->view().undo();
    settle();
    ASSERT_TRUE(editor->text().isEmpty());
    EXPECT_TRUE(viewKeys(*editor).isEmpty());
    EXPECT_TRUE(player.isNull() || !player->isPlaying());
    EXPECT_TRUE(players(*editor).isEmpty());
}

TEST_F(MediaViewsInEditorTest, CuttingAPlayingVideosLineRemovesOnlyItsView)
{
    ASSERT_TRUE(written);
    const QString text = QStringLiteral("Intro\n\n![](clip.mp4)\n\n![](moving.gif)");
    auto editor = open(text);
    QPointer<MediaPlayerView> player = play(*editor);
    ASSERT_NE(player, nullptr);

    // Includes both line ends, so the cut takes the whole paragraph and leaves "Intro", a blank
    // line and the GIF's link.
    const QString line = QStringLiteral("![](clip.mp4)\n\n");
    editor->select(text.indexOf(line), line.size());
    editor->view().cut();
    settle();
    ASSERT_EQ(editor->text(), QStringLiteral("Intro\n\n![](moving.gif)"));
    const QStringList left = viewKeys(*editor);
    ASSERT_EQ(left.size(), 1);
    // The view left has to be the animation's, which the file name within its key shows.
    EXPECT_TRUE(left.front().contains(u"moving.gif")) << left.front().toStdString();
    EXPECT_TRUE(player.isNull() || !player->isPlaying());
    EXPECT_TRUE(players(*editor).isEmpty());
}

} // namespace
} // namespace bw
