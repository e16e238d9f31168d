/*
 * Makes test media from a few parameters: PNG and GIF as bytes in memory, PDF and video written to
 * a path. The video goes through FFmpeg in a fixed order of container, encoder, header, frames,
 * flush and trailer. There `ok` carries the first failure past the later steps to the shared
 * clean-up.
 */
#include "support/TestPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace bw::test {

QByteArray pngBytes(QSize pixels, QColor colour, int dotsPerInch)
{
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(colour);
    // The image keeps dots per metre as a whole number: 72 per inch is 2834.6, stored as 2835, so
    // a reader gets back about 72.01.
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray gif(int frames)
{
    const QByteArray header = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    const QByteArray frame = QByteArray::fromHex("21f904000a0000002c0000000001000100000202440100");
    return header + frame.repeated(frames) + QByteArray::fromHex("3b");
}

QByteArray twoFrameGif()
{
    return gif(2);
}

bool writePdf(const QString& path, QSizeF pagePoints)
{
    QPdfWriter writer(path);
    // Size and margins must be set before the painter starts, or they would apply only from the
    // next page.
    writer.setPageSize(QPageSize(pagePoints, QPageSize::Point));
    writer.setPageMargins({});
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("page"));
    // Ending the painter completes the document; it returns false if painting never began, as when
    // the path cannot be opened.
    return painter.end();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure as well.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

namespace {

bool drain(AVCodecContext* encoder, AVFormatContext* output, AVStream* stream)
{
    AVPacket* packet = av_packet_alloc();
    int status = 0;
    // One frame sent may yield no packet or several. The normal ends are a wish for more input
    // and, after the flush, the end of the stream; a failed write leaves the status at 0 and so
    // returns false.
    while ((status = avcodec_receive_packet(encoder, packet)) == 0) {
        // Without a duration the container gives the last frame none, and readers drop it.
        packet->duration = 1;
        // Writing the header may change the stream's time base. If it became 1/12800, frame 1
        // would move from tick 1 to tick 512; the duration set above is converted along with it.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(output, packet) < 0)
            break;
    }
    av_packet_free(&packet);
    return status == AVERROR(EAGAIN) || status == AVERROR_EOF;
}

// Limited-range BT.601 luma and chroma, as decoders read MPEG-4 without colour tags.
std::array<int, 3> videoLevels(QColor colour)
{
    // White gives 235, 128, 128 and pure red 81, 90, 240.
    const double r = colour.redF(), g = colour.greenF(), b = colour.blueF();
    return {int(std::lround(16 + 65.481 * r + 128.553 * g + 24.966 * b)),
        int(std::lround(128 - 37.797 * r - 74.203 * g + 112.0 * b)),
        int(std::lround(128 + 112.0 * r - 93.786 * g - 18.214 * b))};
}

} // namespace

bool writeVideo(const QString& path, QSize pixels, int rotation, int frames, QColor colour)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, "mp4", name.constData()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    AVStream* stream = avformat_new_stream(output, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = pixels.width();
    encoder->height = pixels.height();
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->time_base = {1, 25};
    stream->time_base = {1, 25};
    // Must be set before the encoder opens: such a container keeps the codec's headers itself, not
    // in the packets.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    bool ok = avcodec_open2(encoder, codec, nullptr) == 0
        && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    if (ok && rotation != 0) {
        // The matrix is nine 32-bit numbers and has to be attached before the header is written.
        auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * 4));
        av_display_rotation_set(matrix, rotation);
    }
    ok = ok && avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE) >= 0
        && avformat_write_header(output, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    for (int index = 0; ok && index < frames; ++index) {
        // The encoder may still refer to the previous frame's buffer; this copies it in that case.
        av_frame_make_writable(frame);
        // An invalid colour selects the grey ramp: five frames get 16, 66, 116, 166 and 216. The
        // `max` avoids dividing by zero for a single frame, which gets 16.
        const std::array<int, 3> yuv = colour.isValid() ? videoLevels(colour)
                                                        : std::array{16 + 200 * index / std::max(frames - 1, 1), 128, 128};
        // Line sizes include padding, so whole rows are filled; the two chroma planes have half
        // the rows.
        for (int plane = 0; plane < 3; ++plane)
            memset(frame->data[plane], yuv[plane],
                frame->linesize[plane] * (plane == 0 ? frame->height : frame->height / 2));
        frame->pts = index;
        ok = avcodec_send_frame(encoder, frame) == 0 && drain(encoder, output, stream);
    }
    // A null frame tells the encoder to give up what it still holds; the trailer can follow only
    // after those packets.
    ok = ok && avcodec_send_frame(encoder, nullptr) == 0 && drain(encoder, output, stream)
        && av_write_trailer(output) == 0;
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    // Still null when opening the file failed or was never reached; freeing the context would not
    // close it.
    if (output->pb)
        avio_closep(&output->pb);
    avformat_free_context(output);
    return ok;
}

} // namespace bw::test
