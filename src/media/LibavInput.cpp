/*
 * Opens a media container, owns its context until destruction, and picks out the first real video
 * track and its display matrix. A failed open leaves the context null, which the track lookup
 * tolerates.
 */
#include "media/LibavInput.h"

#include <QFile>

namespace bw {

LibavInput::LibavInput(const QString& path)
{
    // The static initialiser runs once, even with several threads, and sets libav's process-wide
    // log level before the first open.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    Q_UNUSED(quiet);

    if (avformat_open_input(&m_context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        m_context = nullptr;
}

LibavInput::~LibavInput()
{
    if (m_context)
        avformat_close_input(&m_context);
}

AVStream* LibavInput::firstVideoStream() const
{
    if (!m_context)
        return nullptr;
    for (unsigned i = 0; i < m_context->nb_streams; ++i) {
        AVStream* stream = m_context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

const int32_t* LibavInput::displayMatrix(const AVStream& stream)
{
    return reinterpret_cast<const int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
}

} // namespace bw
