#pragma once

class QObject;

namespace bw {

// A window as the layers below the shell pass it along: the shell makes one from its own window and
// turns it back (qobject_cast) where it shows something on it. The default token is no window.
struct WindowToken {
    QObject* window = nullptr;

    bool operator==(const WindowToken&) const = default;
};

} // namespace bw
