#pragma once

#include "editor/media/LiveView.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace bw {

// How the media views make each kind of live view inside their host. Tests put makers of their own
// here to count what is made without starting decoders.
struct LiveViewMakers {
    // A PDF opened from the file at path; failed is called, on a later turn of the event loop, when
    // the file cannot be opened.
    std::function<LiveView(const QString& path, QWidget* host, std::function<void()> failed)> pdf;
    std::function<LiveView(const QByteArray& bytes, QWidget* host)> animation;
    std::function<LiveView(const QUrl& playable, bool isAudio, QWidget* host)> player;

    // The editor's own views: PdfLiveView, AnimatedPictureView and MediaPlayerView.
    static LiveViewMakers standard();
};

} // namespace bw
