/*
 * Forwards size, frame and PDF requests to the libav functions or a new PDF page, and exports a C
 * entry point that hands out one shared decoder object.
 */
#include "media/ModuleDecoders.h"

#include "media/LibavVideo.h"
#include "media/QtPdfPage.h"

namespace bw {

std::optional<QSizeF> ModuleDecoders::videoSize(const QString& path)
{
    return LibavVideo::naturalSize(path);
}

std::optional<QImage> ModuleDecoders::videoFrame(const QString& path)
{
    return LibavVideo::frame(path);
}

std::unique_ptr<PdfPage> ModuleDecoders::firstPdfPage(const QString& path)
{
    return std::make_unique<QtPdfPage>(path);
}

} // namespace bw

// The name MediaDecoders::entryPoint gives.
extern "C" Q_DECL_EXPORT bw::MediaDecoders* bwMediaDecoders1()
{
    // Built on the first call and owned by this module, so the caller must not delete it.
    static bw::ModuleDecoders decoders;
    return &decoders;
}
