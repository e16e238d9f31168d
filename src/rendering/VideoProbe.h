#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

namespace bw {

// Learns the size a video file is shown at: its first video track's size turned by the track's
// display rotation. Called off the GUI thread; nothing for a file without a video track.
class VideoProbe {
public:
    virtual ~VideoProbe() = default;
    virtual std::optional<QSizeF> naturalSize(const QString& path) = 0;
};

} // namespace bw
