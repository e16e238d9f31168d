#include "rendering/LibavVideoProbe.h"

#include "platform/RegularFile.h"

#include <QFile>

#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace bw {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

const AVStream* firstVideoStream(const AVFormatContext& context)
{
    for (unsigned i = 0; i < context.nb_streams; ++i) {
        const AVStream* stream = context.streams[i];
        // Cover art rides in a video stream of sound files; it is no video track.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

// The size with the display matrix's rotation, shear and scale applied, as absolute values.
QSizeF transformed(QSizeF size, const AVStream& stream)
{
    const auto* matrix
        = reinterpret_cast<const int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return size;
    const auto fixed = [](int32_t value) { return value / 65536.0; };
    const qreal a = fixed(matrix[0]), b = fixed(matrix[1]), c = fixed(matrix[3]), d = fixed(matrix[4]);
    return QSizeF(std::abs(a * size.width() + c * size.height()), std::abs(b * size.width() + d * size.height()));
}

} // namespace

std::optional<QSizeF> LibavVideoProbe::naturalSize(const QString& path)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);

    // A link may name a FIFO or a device, which would hold this worker for good.
    QFile file(path);
    if (!RegularFile::open(file))
        return std::nullopt;
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, QFile::encodeName(RegularFile::descriptorPath(file)).constData(), nullptr, nullptr)
        < 0)
        return std::nullopt;
    const std::unique_ptr<AVFormatContext, InputCloser> context(opened);

    const AVStream* stream = firstVideoStream(*context);
    if (stream && (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)) {
        if (avformat_find_stream_info(context.get(), nullptr) < 0)
            return std::nullopt;
        stream = firstVideoStream(*context);
    }
    if (!stream)
        return std::nullopt;

    const QSizeF size = transformed(QSizeF(stream->codecpar->width, stream->codecpar->height), *stream);
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    return size;
}

} // namespace bw
