/*
 * Plays small generated media files in real player widgets and checks when a source is set, when a
 * frame appears and how playback ends. The videos, the sound and the GIFs are made by the tests,
 * and the views sit in a shown host widget whose size decides what counts as visible. Playback
 * answers over time, so the tests wait for a state with a time limit.
 */
#include "editor/media/MediaPlayerView.h"

#include "editor/media/AnimatedPictureView.h"
#include "editor/media/VideoFrameView.h"
#include "support/TestPictures.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace bw {
namespace {

// A second of 16-bit mono silence.
QByteArray wavBytes()
{
    // 8000 samples of two bytes each make 16000 bytes, one second.
    constexpr qint32 rate = 8000;
    const QByteArray samples(rate * 2, '\0');
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // WAV numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // Written raw because the stream operator for strings would put a length in front.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first eight bytes of the file: 36 bytes of header and 16000 of
    // samples give 16036.
    out << qint32(36 + samples.size());
    out.writeRawData("WAVEfmt ", 8);
    // In order: size of the format block, PCM, one channel, sample rate, bytes per second, bytes
    // per sample frame, bits per sample.
    out << qint32(16) << qint16(1) << qint16(1) << rate << qint32(rate * 2) << qint16(2) << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(samples.size());
    out.writeRawData(samples.constData(), int(samples.size()));
    return bytes;
}

// Video encoding shifts colours a little, so each channel may be up to 23 off: a wanted red of 40
// accepts 17 to 63.
bool isNear(QColor seen, QColor wanted)
{
    return std::abs(seen.red() - wanted.red()) < 24 && std::abs(seen.green() - wanted.green()) < 24
        && std::abs(seen.blue() - wanted.blue()) < 24;
}

class MediaPlayerViewTest : public ::testing::Test {
protected:
    MediaPlayerViewTest()
    {
        host.resize(400, 300);
        host.show();
    }

    QTemporaryDir folder;
    QWidget host;
};

TEST_F(MediaPlayerViewTest, AVideoShowsItsFirstFrameBeforePlayingAndItsPositionAdvancesWhenPlayed)
{
    const QColor colour(40, 160, 200);
    const QString path = folder.filePath(QStringLiteral("solid.mp4"));
    ASSERT_TRUE(test::writeVideo(path, {64, 48}, 0, 75, colour));
    MediaPlayerView view(QUrl::fromLocalFile(path), false, &host);
    view.setGeometry(0, 0, 192, 180);
    view.show();
    ASSERT_TRUE(view.hasSource());
    // The first frame arrives through the event loop, without play having been called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.currentFrame().isNull(); }, 10000));
    EXPECT_FALSE(view.isPlaying());

    auto* picture = view.findChild<VideoFrameView*>();
    ASSERT_NE(picture, nullptr);
    const QImage grabbed = picture->grab().toImage();
    const QColor centre = grabbed.pixelColor(grabbed.rect().center());
    EXPECT_TRUE(isNear(centre, colour)) << centre.name().toStdString();

    view.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.position() > 0; }, 10000));
    view.pause();
    EXPECT_FALSE(view.isPlaying());
}

TEST_F(MediaPlayerViewTest, NoSourceIsSetForAViewOutsideTheVisibleArea)
{
    const QString path = folder.filePath(QStringLiteral("solid.mp4"));
    ASSERT_TRUE(test::writeVideo(path, {64, 48}, 0));
    MediaPlayerView view(QUrl::fromLocalFile(path), false, &host);
    // The host is 300 high, so a view at 900 lies wholly outside it. At 200 its upper part shows,
    // and that is enough to load.
    view.setGeometry(0, 900, 192, 180);
    view.show();
    EXPECT_FALSE(view.hasSource());
    view.move(0, 200);
    EXPECT_TRUE(view.hasSource());
}

TEST_F(MediaPlayerViewTest, ASoundWithoutASoundDevicePlaysOrSaysWhyNot)
{
    const QString path = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(test::writeFile(path, wavBytes()));
    MediaPlayerView view(QUrl::fromLocalFile(path), true, &host);
    view.setGeometry(0, 0, 300, 30);
    view.show();
    EXPECT_FALSE(view.hasFullScreenButton());
    view.play();
    // A machine without sound output may never advance, so a message counts as a valid outcome
    // too.
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view.position() > 0 || !view.message().isEmpty(); }, 15000));
    view.pause();
    view.togglePlayback();
    view.pause();
}

TEST_F(MediaPlayerViewTest, AnimatedPicturesPlayWithinTheAllocationLimit)
{
    AnimatedPictureView moving(test::gif(3), &host);
    EXPECT_TRUE(moving.isPlaying());
    // A GIF whose screen claims 65535 × 65535 pixels: sixteen gigabytes a frame.
    QByteArray huge = test::gif(3);
    // Bytes 6 to 9 of a GIF hold the screen's width and height, two bytes each.
    huge.replace(6, 4, QByteArray::fromHex("ffffffff"));
    AnimatedPictureView refused(huge, &host);
    EXPECT_FALSE(refused.isPlaying());
    // Just the signature, with no screen size or frame behind it.
    AnimatedPictureView broken(QByteArray("GIF89a"), &host);
    EXPECT_FALSE(broken.isPlaying());
}

} // namespace
} // namespace bw
