#pragma once

#include <QUrl>

namespace bw {

// What a link's file-name extension says it holds; the contents are never examined.
enum class MediaKind { other, video, audio, pdf };

MediaKind mediaKind(const QUrl& url);

} // namespace bw
