/*
 * Plays one media URL in a widget: a QMediaPlayer sends its frames through a video sink to a
 * picture widget, and its position, duration, state and error signals refresh a control bar. The
 * source is loaded late, by play() or by the first move, resize or show event that finds the view
 * inside its parent's rectangle, and m_sourceSet lets only the first of these load it. A frame
 * takes two steps: takeFrame() stores it and a queued showFrame() converts it, for the full-screen
 * window too when one is open. The first error leads to one deferred reload; later ones appear in
 * the bar.
 */
#include "editor/media/MediaPlayerView.h"

#include "editor/media/VideoFrameView.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaDevices>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>

namespace bw {

namespace {

// Whole seconds, rounded down, with hours only from 3600 s on. 65,000 ms gives "1:05"; 3,725,000
// ms is 3725 s, whose "2:05" is padded to five characters and becomes "1:02:05".
QString clockTime(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    const QString minutesAndSeconds
        = QStringLiteral("%1:%2").arg((seconds / 60) % 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds, 5, QLatin1Char('0'))
                           : minutesAndSeconds;
}

QToolButton* barButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& tip)
{
    auto* button = new QToolButton(parent);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // A click on the bar must not take the keyboard focus, or Space would no longer reach the
    // view's keyPressEvent().
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

MediaPlayerView::MediaPlayerView(const QUrl& playable, bool isAudio, QWidget* parent)
    : QWidget(parent)
    , m_playable(playable)
    , m_player(new QMediaPlayer(this))
{
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    // Read once, here: m_audio stays null for the view's whole life when no device is listed now,
    // and toggleMute() relies on that null.
    const bool hasSound = !QMediaDevices::audioOutputs().isEmpty();
    if (hasSound) {
        m_audio = new QAudioOutput(this);
        m_player->setAudioOutput(m_audio);
    }
    // For a sound, m_sink and m_picture stay null; the methods that serve both kinds test for
    // that.
    if (!isAudio) {
        m_sink = new QVideoSink(this);
        m_player->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &MediaPlayerView::takeFrame);
        m_picture = new VideoFrameView(this);
        connect(m_picture, &VideoFrameView::clicked, this, &MediaPlayerView::togglePlayback);
    }
    // Made after the picture, so that it is stacked above it where the two overlap, and before the
    // connections and showTimes() below, which write to its widgets.
    m_bar = makeBar(isAudio, hasSound);

    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaPlayerView::showTimes);
    connect(m_player, &QMediaPlayer::durationChanged, this, &MediaPlayerView::showTimes);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPlayerView::showState);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &MediaPlayerView::handleError);
    showTimes();
    // A recording nobody can hear says so, rather than seeming to play in silence.
    if (isAudio && !hasSound)
        showError(tr("No sound output"));
}

MediaPlayerView::~MediaPlayerView()
{
    // The player is a child, destroyed after this view has stopped being one: stopped there, it
    // would still hand its last frame and state to this half-destroyed view.
    m_player->disconnect(this);
    if (m_sink)
        m_sink->disconnect(this);
    // The full-screen window has no parent, so nothing else would destroy it along with this view.
    // The pointer is null if it was already closed.
    delete m_fullScreen;
}

QWidget* MediaPlayerView::makeBar(bool isAudio, bool hasSound)
{
    auto* bar = new QWidget(this);
    bar->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    m_playButton = barButton(bar, QStyle::SP_MediaPlay, tr("Play"));
    connect(m_playButton, &QToolButton::clicked, this, &MediaPlayerView::togglePlayback);
    m_slider = new QSlider(Qt::Horizontal, bar);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // sliderMoved comes only from the user's dragging, so the setValue() in showTimes() does not
    // seek the player back to where it already is.
    connect(m_slider, &QSlider::sliderMoved, m_player, &QMediaPlayer::setPosition);
    m_time = new QLabel(bar);
    m_muteButton = hasSound ? barButton(bar, QStyle::SP_MediaVolume, tr("Mute"))
                            : barButton(bar, QStyle::SP_MediaVolumeMuted, tr("No sound output"));
    m_muteButton->setEnabled(hasSound);
    connect(m_muteButton, &QToolButton::clicked, this, &MediaPlayerView::toggleMute);
    m_message = new QLabel(bar);
    // A long error shares the row with the slider instead of pushing it away.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_message->setVisible(false);
    row->addWidget(m_playButton);
    row->addWidget(m_slider, 2);
    row->addWidget(m_time);
    row->addWidget(m_message, 1);
    row->addWidget(m_muteButton);
    // m_fullScreenButton stays null for a sound, which is what hasFullScreenButton() reports.
    if (!isAudio) {
        m_fullScreenButton = barButton(bar, QStyle::SP_TitleBarMaxButton, tr("Full Screen"));
        connect(m_fullScreenButton, &QToolButton::clicked, this, &MediaPlayerView::toggleFullScreen);
        row->addWidget(m_fullScreenButton);
    }
    return bar;
}

// Works on a view that was never visible, since it loads the source itself. After an error it
// reloads first, so pressing Play is also how the user tries again.
void MediaPlayerView::play()
{
    loadSource();
    if (m_player->error() != QMediaPlayer::NoError)
        reload();
    m_player->play();
}

void MediaPlayerView::handleError(QMediaPlayer::Error, const QString& text)
{
    // GStreamer fails a pipeline whose frame the GUI thread did not take within its wait, as can
    // happen while a window opens and lays out its text: one quiet new start from the file, then
    // the error is shown.
    if (!m_retried) {
        // Never reset: a view gets one automatic retry in its life, whatever the later errors are.
        m_retried = true;
        // Deferred to the event loop so that the source is not replaced from inside the player's
        // own error signal. With this view as context, the call is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, this, [this] {
            reload();
            m_player->pause();
        });
        return;
    }
    showError(text);
}

void MediaPlayerView::reload()
{
    // Read before the source changes, as a new source starts from 0.
    const qint64 position = m_player->position();
    // QMediaPlayer ignores a source equal to the one it has, so it is emptied first to make the
    // next call a real reload.
    m_player->setSource({});
    m_player->setSource(m_playable);
    m_player->setPosition(position);
    showError({});
}

void MediaPlayerView::pause()
{
    if (m_sourceSet)
        m_player->pause();
}

void MediaPlayerView::togglePlayback()
{
    if (isPlaying())
        pause();
    else
        play();
}

bool MediaPlayerView::isPlaying() const
{
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 MediaPlayerView::position() const
{
    return m_player->position();
}

QString MediaPlayerView::message() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

QImage MediaPlayerView::currentFrame() const
{
    return m_picture ? m_picture->frame() : QImage();
}

void MediaPlayerView::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Space is taken; with a modifier, or for another key, the event goes on to the
    // base class.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        togglePlayback();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A move within the host, as when the text scrolls or reflows, can be what first brings the view
// into sight.
void MediaPlayerView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    setSourceWhenVisible();
}

void MediaPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A video fills the view and its bar lies over the picture's foot; a sound is all bar.
    const int barHeight = m_picture ? std::min(height(), m_bar->sizeHint().height()) : height();
    // In a 400 by 300 video view with a bar hint of 30, the bar gets y 270 and height 30. The
    // minimum above keeps it inside a view shorter than the hint; for a sound it starts at y 0 and
    // takes the full height.
    m_bar->setGeometry(0, height() - barHeight, width(), barHeight);
    if (m_picture)
        m_picture->setGeometry(rect());
    setSourceWhenVisible();
}

void MediaPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setSourceWhenVisible();
}

void MediaPlayerView::setSourceWhenVisible()
{
    // geometry() is in the parent's coordinates, so it can be compared with the parent's own
    // rectangle directly.
    if (m_sourceSet || !isVisible() || !parentWidget() || !parentWidget()->rect().intersects(geometry()))
        return;
    loadSource();
    // A paused player decodes the first frame: the view shows it before anything plays.
    m_player->pause();
}

// Loads once at most; later reloads go through reload(), which does not look at the flag.
void MediaPlayerView::loadSource()
{
    if (m_sourceSet)
        return;
    m_sourceSet = true;
    m_player->setSource(m_playable);
}

void MediaPlayerView::takeFrame(const QVideoFrame& frame)
{
    // The backend's thread waits only briefly for this slot, and the first conversion of a frame
    // to an image can take longer (it may set up a graphics context): convert after returning.
    const bool scheduled = m_frame.isValid();
    // A valid m_frame means a showFrame() is already queued, so a newer frame just replaces it.
    // Three frames arriving before the event loop turns lead to one conversion, of the third.
    m_frame = frame;
    if (!scheduled)
        QMetaObject::invokeMethod(this, &MediaPlayerView::showFrame, Qt::QueuedConnection);
}

void MediaPlayerView::showFrame()
{
    const QImage image = m_frame.toImage();
    // Cleared before the early return as well: left valid, it would make takeFrame() believe a
    // call was still queued, and no further frame would be shown. A frame without an image leaves
    // the last picture standing.
    m_frame = QVideoFrame();
    if (image.isNull())
        return;
    m_picture->setFrame(image);
    if (m_fullScreen)
        m_fullScreen->setFrame(image);
}

void MediaPlayerView::showTimes()
{
    const qint64 duration = m_player->duration();
    const qint64 position = m_player->position();
    // The slider counts milliseconds in an int, so longer values are capped at INT_MAX, about 24.8
    // days. The range comes before the value, because a slider clamps its value to its range.
    m_slider->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    // While the user holds the handle, playback must not pull it away.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(std::min<qint64>(position, INT_MAX)));
    m_time->setText(QStringLiteral("%1 / %2").arg(clockTime(position), clockTime(duration)));
}

void MediaPlayerView::showState()
{
    const bool playing = isPlaying();
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playButton->setToolTip(playing ? tr("Pause") : tr("Play"));
}

void MediaPlayerView::showError(const QString& text)
{
    m_message->setText(text);
    // The label may be cut short in the row, so the tooltip carries the whole text. Empty text
    // hides the label.
    m_message->setToolTip(text);
    m_message->setVisible(!text.isEmpty());
}

void MediaPlayerView::toggleMute()
{
    if (!m_audio)
        return;
    m_audio->setMuted(!m_audio->isMuted());
    m_muteButton->setIcon(style()->standardIcon(m_audio->isMuted() ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
}

void MediaPlayerView::toggleFullScreen()
{
    // Closing deletes the window through WA_DeleteOnClose, and the QPointer then turns null, so
    // the next call opens a new one.
    if (m_fullScreen) {
        m_fullScreen->close();
        return;
    }
    m_fullScreen = new VideoFrameView();
    m_fullScreen->setAttribute(Qt::WA_DeleteOnClose);
    m_fullScreen->setWindowTitle(m_playable.fileName());
    // A paused player sends no new frame, so the window starts with the one on show.
    m_fullScreen->setFrame(m_picture->frame());
    connect(m_fullScreen, &VideoFrameView::clicked, this, &MediaPlayerView::togglePlayback);
    m_fullScreen->showFullScreen();
}

} // namespace bw
