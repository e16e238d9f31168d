// The helper runs as root and reads whatever a local client writes to its socket.
#include "FuzzText.h"

#include "offline-helper/protocol/LineBuffer.h"
#include "offline-helper/protocol/OfflineWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    bw::LineBuffer buffer(bw::OfflineWire::maxLineLength);
    // Feed the bytes in a few uneven chunks, as a socket delivers them.
    size_t offset = 0;
    for (size_t chunk = 1; offset < size; chunk = chunk * 3 + 1) {
        const size_t length = std::min(chunk, size - offset);
        if (!buffer.append(
                QByteArrayView(reinterpret_cast<const char*>(data + offset), static_cast<qsizetype>(length))))
            return 0;
        offset += length;
        while (const auto line = buffer.takeLine()) {
            if (const auto call = bw::OfflineWire::decodeCall(*line)) {
                const auto again = bw::OfflineWire::decodeCall(bw::OfflineWire::encode(*call).trimmed());
                if (!again)
                    bw::fuzz::fail("an encoded call does not decode");
            }
            bw::OfflineWire::decodeReply(*line);
        }
    }
    return 0;
}
