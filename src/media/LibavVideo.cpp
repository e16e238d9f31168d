/*
 * Reads a video's display size and takes one still picture from it through libav. The size comes
 * from the track's parameters and display matrix, without a decoder being opened here. The still
 * runs through a chain: open the container, probe it, open a decoder, find the frame on screen at
 * the target time, scale it down, then turn it upright. Each step yields an empty result on
 * failure, and the unique_ptr deleters release whatever was allocated so far.
 */
#include "media/LibavVideo.h"

#include "media/LibavInput.h"
#include "rendering/VideoStill.h"

#include <QTransform>

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace bw::LibavVideo {

namespace {

// An 8K frame and some room; a header claiming more is refused before anything is allocated.
constexpr int64_t maximumPixels = int64_t(8192) * 8192;

// The libav free functions take the address of a pointer and null it; here that is the deleter's
// own parameter.
struct CodecFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

std::unique_ptr<AVCodecContext, CodecFree> openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0)
        return nullptr;
    // Set before the decoder opens, so that the limit already holds for dimensions it reads from
    // the stream. It bounds the area, not each side: 16384 by 4096 still fits.
    decoder->max_pixels = maximumPixels;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return nullptr;
    return decoder;
}

// Takes the decoder's frames into `shown` while they are due by the target time; true once a
// later frame shows that `shown` is the one on screen at the target.
bool takeFrames(AVCodecContext& decoder, AVFrame& scratch, Frame& shown, int64_t target)
{
    // With frames at 0, 40 and 80 and a target of 50, the first two pass through `shown` in turn;
    // 80 ends the search and 40 stays. The first frame is kept even when it is later than the
    // target, and a frame without a timestamp counts as due.
    while (avcodec_receive_frame(&decoder, &scratch) == 0) {
        const int64_t time = scratch.best_effort_timestamp;
        if (shown && time != AV_NOPTS_VALUE && time > target) {
            av_frame_unref(&scratch);
            return true;
        }
        if (!shown)
            shown.reset(av_frame_alloc());
        av_frame_unref(shown.get());
        // Moving hands over the buffers without copying pixels and leaves `scratch` blank for the
        // next receive.
        av_frame_move_ref(shown.get(), &scratch);
    }
    return false;
}

Frame frameAt(AVFormatContext& container, const AVStream& stream, AVCodecContext& decoder, double seconds)
{
    // The target is counted in the stream's own ticks: 0.5 seconds at a time base of 1/90000 is
    // 45000. A stream starting at 3000 moves it to 48000, since frame timestamps include that
    // offset.
    int64_t target = std::llround(seconds / av_q2d(stream.time_base));
    if (stream.start_time != AV_NOPTS_VALUE)
        target += stream.start_time;
    // Half a second lies close to the start, so the frames are read from there rather than sought.

    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const Frame scratch(av_frame_alloc());
    Frame shown;
    if (!packet || !scratch)
        return nullptr;
    bool found = false;
    for (int read = 0; !found && read < maximumPackets; ++read) {
        if (av_read_frame(&container, packet.get()) < 0)
            break;
        // Packets of other tracks are skipped, and one the decoder rejects is passed over, so a
        // damaged packet does not end the search.
        if (packet->stream_index == stream.index && avcodec_send_packet(&decoder, packet.get()) >= 0)
            found = takeFrames(decoder, *scratch, shown, target);
        // The packet is reused, so its data is released on every round, whether or not it was
        // decoded.
        av_packet_unref(packet.get());
    }
    // A clip shorter than the target shows its last frame, which may still sit in the decoder.
    if (!found && avcodec_send_packet(&decoder, nullptr) >= 0)
        takeFrames(decoder, *scratch, shown, target);
    return shown;
}

// Converts the decoded frame to RGBA and shrinks it in one pass; a frame already within the limit
// keeps its size.
std::optional<QImage> fittedImage(const AVFrame& frame, int maximumSide)
{
    if (frame.width <= 0 || frame.height <= 0)
        return std::nullopt;
    QSize fitted(frame.width, frame.height);
    // With a limit of 512, 1920 by 1080 becomes 512 by 288. A very flat frame such as 4000 by 2
    // would round to a height of 0, so each side is held to at least 1.
    if (fitted.width() > maximumSide || fitted.height() > maximumSide)
        fitted = fitted.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const std::unique_ptr<SwsContext, ScalerFree> scaler(sws_getContext(frame.width, frame.height,
        AVPixelFormat(frame.format), fitted.width(), fitted.height(), AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
        nullptr));
    if (!scaler)
        return std::nullopt;
    QImage image(fitted, QImage::Format_RGBA8888);
    if (image.isNull())
        return std::nullopt;
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    // The stride comes from the image because QImage may pad its rows. RGBA is packed, so only the
    // first plane is used.
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides) <= 0)
        return std::nullopt;
    return image;
}

QImage turned(const QImage& image, const AVStream& stream, int maximumSide)
{
    const int32_t* matrix = LibavInput::displayMatrix(stream);
    const double counterClockwise = matrix ? av_display_rotation_get(matrix) : 0;
    // A singular matrix gives NaN as its angle, and such a picture is left as it is, like one
    // turned by less than half a degree or by full circles.
    if (!std::isfinite(counterClockwise) || std::lround(counterClockwise) % 360 == 0)
        return image;
    // QTransform turns clockwise on screen, where y points down.
    const QImage result = image.transformed(QTransform().rotate(-std::round(counterClockwise)), Qt::SmoothTransformation);
    // A slanted turn enlarges the bounding box: 512 by 288 turned by 45 degrees is about 566 on
    // each side, so it has to be fitted again.
    if (result.width() <= maximumSide && result.height() <= maximumSide)
        return result;
    return result.scaled(maximumSide, maximumSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The size with the display matrix's rotation, shear and scale applied, as absolute values.
QSizeF transformed(QSizeF size, const AVStream& stream)
{
    const int32_t* matrix = LibavInput::displayMatrix(stream);
    if (!matrix)
        return size;
    const auto fixed = [](int32_t value) { return value / 65536.0; };
    // A quarter turn has a and d at 0 and b and c at 1 and -1, so 1920 by 1080 becomes 1080 by
    // 1920. The absolute values drop the signs that rotation and mirroring bring.
    const qreal a = fixed(matrix[0]), b = fixed(matrix[1]), c = fixed(matrix[3]), d = fixed(matrix[4]);
    return QSizeF(std::abs(a * size.width() + c * size.height()), std::abs(b * size.width() + d * size.height()));
}

} // namespace

std::optional<QSizeF> naturalSize(const QString& path)
{
    const LibavInput input(path);
    if (!input.context())
        return std::nullopt;

    const AVStream* stream = input.firstVideoStream();
    // Probing reads further into the file, so it is done only when the header gave the track no
    // dimensions.
    if (stream && (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)) {
        if (avformat_find_stream_info(input.context(), nullptr) < 0)
            return std::nullopt;
        // Looked up again because probing can add streams to the container.
        stream = input.firstVideoStream();
    }
    if (!stream)
        return std::nullopt;

    const QSizeF size = transformed(QSizeF(stream->codecpar->width, stream->codecpar->height), *stream);
    // The negated comparisons also catch NaN, and a matrix that flattens the picture to zero is
    // refused here.
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    return size;
}

std::optional<QImage> frame(const QString& path)
{
    const LibavInput input(path);
    if (!input.context() || avformat_find_stream_info(input.context(), nullptr) < 0)
        return std::nullopt;
    const AVStream* stream = input.firstVideoStream();
    // frameAt divides by the time base, so a zero or negative one has to stop here.
    if (!stream || stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return std::nullopt;
    const auto decoder = openDecoder(*stream);
    if (!decoder)
        return std::nullopt;
    const Frame shown = frameAt(*input.context(), *stream, *decoder, VideoStill::seconds);
    if (!shown)
        return std::nullopt;
    const std::optional<QImage> image = fittedImage(*shown, VideoStill::maximumSide);
    if (!image)
        return std::nullopt;
    // Turning comes last, so it works on the reduced image rather than on the full frame.
    return turned(*image, *stream, VideoStill::maximumSide);
}

} // namespace bw::LibavVideo
