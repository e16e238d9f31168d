#pragma once

#include "rendering/VideoProbe.h"

namespace bw {

// Reads the container's track headers with libavformat, in the media module; no frame is decoded
// when the headers state the size.
class LibavVideoProbe final : public VideoProbe {
public:
    std::optional<QSizeF> naturalSize(const QString& path) override;
};

} // namespace bw
