#include "rendering/LibavVideoProbe.h"

#include "rendering/LibavInput.h"

#include <cmath>

namespace bw {

namespace {

// The size with the display matrix's rotation, shear and scale applied, as absolute values.
QSizeF transformed(QSizeF size, const AVStream& stream)
{
    const int32_t* matrix = LibavInput::displayMatrix(stream);
    if (!matrix)
        return size;
    const auto fixed = [](int32_t value) { return value / 65536.0; };
    const qreal a = fixed(matrix[0]), b = fixed(matrix[1]), c = fixed(matrix[3]), d = fixed(matrix[4]);
    return QSizeF(std::abs(a * size.width() + c * size.height()), std::abs(b * size.width() + d * size.height()));
}

} // namespace

std::optional<QSizeF> LibavVideoProbe::naturalSize(const QString& path)
{
    const LibavInput input(path);
    if (!input.context())
        return std::nullopt;

    const AVStream* stream = input.firstVideoStream();
    if (stream && (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)) {
        if (avformat_find_stream_info(input.context(), nullptr) < 0)
            return std::nullopt;
        stream = input.firstVideoStream();
    }
    if (!stream)
        return std::nullopt;

    const QSizeF size = transformed(QSizeF(stream->codecpar->width, stream->codecpar->height), *stream);
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    return size;
}

} // namespace bw
