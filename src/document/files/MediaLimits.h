#pragma once

#include <QtGlobal>

namespace bw {

// Bounds on media held in memory: a chosen, dropped or pasted file sits whole in the document's
// pending media until the next save, and copied media sit whole on the clipboard. Without bounds
// one large video, or a crafted clipboard payload, could run the process out of memory and lose
// the writer's unsaved text.
struct MediaLimits {
    // One media file read into a document or carried by the clipboard.
    qint64 itemBytes = qint64(256) * 1024 * 1024;
    // All media of one clipboard payload together.
    qint64 payloadBytes = qint64(512) * 1024 * 1024;
    // Media entries of one clipboard payload.
    int entries = 256;
};

} // namespace bw
