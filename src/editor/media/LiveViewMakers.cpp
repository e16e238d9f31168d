/*
 * Fills the makers with the editor's own views, each given the host it is shown in. Only the PDF
 * view scrolls itself, and only the player has something to pause.
 */
#include "editor/media/LiveViewMakers.h"

#include "editor/media/AnimatedPictureView.h"
#include "editor/media/MediaPlayerView.h"
#include "editor/media/PdfLiveView.h"

namespace bw {

LiveViewMakers LiveViewMakers::standard()
{
    LiveViewMakers makers;
    makers.pdf = [](const QString& path, QWidget* host, std::function<void()> failed) {
        auto* view = new PdfLiveView(host);
        view->openLater(path, std::move(failed));
        return LiveView{view, {}, true};
    };
    makers.animation = [](const QByteArray& bytes, QWidget* host) {
        return LiveView{new AnimatedPictureView(bytes, host), {}, false};
    };
    makers.player = [](const QUrl& playable, bool isAudio, QWidget* host) {
        auto* view = new MediaPlayerView(playable, isAudio, host);
        // The closure holds a plain pointer, so pause may be called only while the view exists.
        return LiveView{view, [view] { view->pause(); }, false};
    };
    return makers;
}

} // namespace bw
