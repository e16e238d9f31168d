/*
 * Answers a video's size through the media module, or nothing when the file or module is
 * unavailable.
 */
#include "rendering/LibavVideoProbe.h"

#include "platform/RegularFile.h"
#include "rendering/MediaDecoders.h"
#include "rendering/MediaModule.h"

#include <QFile>

namespace bw {

std::optional<QSizeF> LibavVideoProbe::naturalSize(const QString& path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    MediaDecoders* decoders = MediaModule::decoders();
    if (!decoders)
        return std::nullopt;
    // The file stays open until this call returns.
    return decoders->videoSize(RegularFile::descriptorPath(file));
}

} // namespace bw
