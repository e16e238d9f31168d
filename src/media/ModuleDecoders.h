#pragma once

#include "rendering/MediaDecoders.h"

namespace bw {

// The decoders this module hands to the rendering library.
class ModuleDecoders final : public MediaDecoders {
public:
    std::optional<QSizeF> videoSize(const QString& path) override;
    std::optional<QImage> videoFrame(const QString& path) override;
    std::unique_ptr<PdfPage> firstPdfPage(const QString& path) override;
};

} // namespace bw
