#pragma once

#include <QString>

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace bw {

// A media container opened with libavformat. The path names a file the caller has checked to be a
// regular file. libav's own messages are silenced, since a failure is answered with nothing.
class LibavInput final {
public:
    explicit LibavInput(const QString& path);
    ~LibavInput();
    LibavInput(const LibavInput&) = delete;
    LibavInput& operator=(const LibavInput&) = delete;

    // Null when the file could not be opened as a container.
    AVFormatContext* context() const { return m_context; }

    // The first video track; cover art rides in a video stream of sound files and is no track.
    AVStream* firstVideoStream() const;

    // The track's display matrix (nine 16.16 fixed-point numbers), or null.
    static const int32_t* displayMatrix(const AVStream& stream);

private:
    AVFormatContext* m_context = nullptr;
};

} // namespace bw
