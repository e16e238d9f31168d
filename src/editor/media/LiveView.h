#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace bw {

// A view laid over the text in place of a media item's still.
struct LiveView {
    QPointer<QWidget> widget;
    // Silences a player before its view goes; empty for views that make no sound.
    std::function<void()> pause;
    // A PDF view scrolls its own pages once the writer clicks into it.
    bool scrollsItself = false;
};

} // namespace bw
