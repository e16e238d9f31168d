#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

// Video files read with libavformat, decoded with libavcodec and scaled with libswscale. Each path
// names a file the caller has checked to be a regular file.
namespace bw::LibavVideo {

// A broken or hostile file costs at most this many packets, never an endless read.
constexpr int maximumPackets = 2000;

// The first video track's size turned by its display rotation, from the track headers alone when
// they state it.
std::optional<QSizeF> naturalSize(const QString& path);

// The still VideoStill describes.
std::optional<QImage> frame(const QString& path);

} // namespace bw::LibavVideo
