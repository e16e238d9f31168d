#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QSlider;
class QToolButton;
class QVideoSink;

namespace bw {

class VideoFrameView;

// A video or a sound file over its placement, with a bar of its own: play and pause, a position
// slider, elapsed and total time, mute, and full screen for video. Space or a click on the picture
// plays and pauses.
//
// The source is set only when the view first comes into its host's visible area, so a document
// with many videos runs no decoders for items never seen; the paused player then shows the first
// frame. Sound goes out only when the machine lists an output device: the multimedia backend
// cannot play to none. Backend errors are shown in the bar, and the view stays usable.
class MediaPlayerView final : public QWidget {
    Q_OBJECT

public:
    MediaPlayerView(const QUrl& playable, bool isAudio, QWidget* parent);
    ~MediaPlayerView() override;

    void play();
    void pause();
    void togglePlayback();
    bool isPlaying() const;
    // Milliseconds.
    qint64 position() const;
    bool hasSource() const { return m_sourceSet; }
    bool hasFullScreenButton() const { return m_fullScreenButton != nullptr; }
    // The error the bar shows; empty when there is none.
    QString message() const;
    // False when the machine lists no sound output: the mute button then says so.
    bool hasSoundOutput() const { return m_audio != nullptr; }
    QImage currentFrame() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeBar(bool isAudio, bool hasSound);
    void loadSource();
    void handleError(QMediaPlayer::Error error, const QString& text);
    // Starts again from the file at the same position, after an error.
    void reload();
    void setSourceWhenVisible();
    void takeFrame(const QVideoFrame& frame);
    void showFrame();
    void showTimes();
    void showState();
    void showError(const QString& text);
    void toggleMute();
    void toggleFullScreen();

    QUrl m_playable;
    bool m_sourceSet = false;
    bool m_retried = false;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    VideoFrameView* m_picture = nullptr;
    QWidget* m_bar = nullptr;
    QPointer<VideoFrameView> m_fullScreen;
    // The newest frame not shown yet.
    QVideoFrame m_frame;
    QToolButton* m_playButton = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_time = nullptr;
    QToolButton* m_muteButton = nullptr;
    QToolButton* m_fullScreenButton = nullptr;
    QLabel* m_message = nullptr;
};

} // namespace bw
