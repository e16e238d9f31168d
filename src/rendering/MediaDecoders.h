#pragma once

#include "rendering/PdfPage.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

namespace bw {

// What the media module decodes: video headers and frames with libav, PDF pages with Qt PDF. Every
// path names a file the caller has already checked and opened (RegularFile::descriptorPath).
class MediaDecoders {
public:
    // The module's one exported function, returning its decoders; the number changes with this
    // interface, so a module of another build is refused rather than called.
    static constexpr const char* entryPoint = "bwMediaDecoders1";

    virtual ~MediaDecoders() = default;
    // The first video track's size turned by its display rotation.
    virtual std::optional<QSizeF> videoSize(const QString& path) = 0;
    // The still VideoStill describes.
    virtual std::optional<QImage> videoFrame(const QString& path) = 0;
    virtual std::unique_ptr<PdfPage> firstPdfPage(const QString& path) = 0;
};

} // namespace bw
