#pragma once

#include <QFile>
#include <QString>

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace bw {

// A media container opened with libavformat through a descriptor checked to be a regular file: a
// link may name a FIFO or a device, which would hold the reader for good. libav's own messages
// are silenced, since a failure is answered with nothing.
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
    QFile m_file;
    AVFormatContext* m_context = nullptr;
};

} // namespace bw
