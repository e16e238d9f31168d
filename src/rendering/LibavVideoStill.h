#pragma once

#include "rendering/VideoStill.h"

namespace bw {

// Decodes with libavcodec and scales with libswscale, in the media module. A broken or hostile
// file costs a bounded number of packets, never an endless read.
class LibavVideoStill final : public VideoStill {
public:
    std::optional<QImage> frame(const QString& path) override;
};

} // namespace bw
