#pragma once

#include "rendering/VideoStill.h"

namespace bw {

// Decodes with libavcodec and scales with libswscale. A broken or hostile file costs a bounded
// number of packets, never an endless read.
class LibavVideoStill final : public VideoStill {
public:
    static constexpr int maximumPackets = 2000;

    std::optional<QImage> frame(const QString& path) override;
};

} // namespace bw
