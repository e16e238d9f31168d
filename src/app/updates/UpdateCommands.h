#pragma once

class QAction;
class QMenu;

namespace bw {

class Updater;

// The "Check for Updates…" item: enabled while the updater can check, and saying why not when
// this build has no feed.
namespace UpdateCommands {

QAction* addTo(QMenu& menu);
QAction* addTo(QMenu& menu, Updater& updater);

} // namespace UpdateCommands
} // namespace bw
