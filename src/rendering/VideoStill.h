#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace bw {

// A still of a video file for exports and the text: the frame at half a second (the last one of a
// shorter clip), turned as the track's display matrix says and fitted into 1600 × 1600 pixels.
// Nothing for a file without a decodable video track.
class VideoStill {
public:
    static constexpr int maximumSide = 1600;
    static constexpr double seconds = 0.5;

    virtual ~VideoStill() = default;
    virtual std::optional<QImage> frame(const QString& path) = 0;
};

} // namespace bw
