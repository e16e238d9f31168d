/*
 * Fetches a still image through the media module, or nothing when the file or module is
 * unavailable.
 */
#include "rendering/LibavVideoStill.h"

#include "platform/RegularFile.h"
#include "rendering/MediaDecoders.h"
#include "rendering/MediaModule.h"

#include <QFile>

namespace bw {

std::optional<QImage> LibavVideoStill::frame(const QString& path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    MediaDecoders* decoders = MediaModule::decoders();
    if (!decoders)
        return std::nullopt;
    // The file stays open until this call returns.
    return decoders->videoFrame(RegularFile::descriptorPath(file));
}

} // namespace bw
