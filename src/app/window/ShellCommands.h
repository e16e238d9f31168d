#pragma once

#include <functional>

namespace bw {

class Updater;

// The application-wide commands that windows without a menu bar answer themselves. An unset
// command (its subsystem not part of this build) is not offered.
struct ShellCommands {
    std::function<void()> newDocument;
    std::function<void()> newScreenplay;
    std::function<void()> openDocument;
    std::function<void()> openQuickly;
    std::function<void()> showSettings;
    std::function<void()> quit;
    // What the Help menu's "Check for Updates…" asks; none: no such item.
    Updater* updater = nullptr;
};

} // namespace bw
