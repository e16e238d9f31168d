/*
 * Plays a short wave resource through an audio sink. The first ring parses the file, checks its
 * format against the default output device and puts the samples into a buffer that the sink reads
 * from. Later rings reuse that sink and buffer, and stay silent when the one load produced no
 * sink.
 */
#include "sessions/ChimeAlarm.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QFile>
#include <QMediaDevices>
#include <QtEndian>

namespace bw {

namespace {

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

std::optional<ChimeAlarm::Wave> ChimeAlarm::readWave(const QByteArray& file)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    // Chunks follow one another, each padded to an even length.
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const qsizetype length = u32(file, at + 4);
        const qsizetype body = at + 8;
        // A chunk that claims more bytes than the file has left makes the whole file unreadable,
        // rather than yielding cut-off samples.
        if (length > file.size() - body)
            return std::nullopt;
        if (id == "fmt " && length >= 16) {
            const quint16 encoding = u16(file, body);
            const quint16 channels = u16(file, body + 2);
            const quint32 rate = u32(file, body + 4);
            if (encoding != 1 || u16(file, body + 14) != 16 || channels == 0 || rate == 0)
                return std::nullopt;
            format.emplace();
            format->setSampleFormat(QAudioFormat::Int16);
            format->setChannelCount(channels);
            format->setSampleRate(int(rate));
        } else if (id == "data") {
            // Samples mean nothing without their format, so the format chunk has to come before
            // this one.
            if (!format)
                return std::nullopt;
            return Wave{*format, file.mid(body, length)};
        }
        // A 5-byte body at 20 puts the next chunk at 26, past the pad byte.
        at = body + length + (length & 1);
    }
    return std::nullopt;
}

ChimeAlarm::ChimeAlarm() = default;

ChimeAlarm::~ChimeAlarm()
{
    if (m_sink)
        m_sink->stop();
}

void ChimeAlarm::load()
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<Wave> wave = readWave(file.readAll());
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!wave || device.isNull() || !device.isFormatSupported(wave->format))
        return;
    m_samples.setData(wave->samples);
    m_sink = std::make_unique<QAudioSink>(device, wave->format);
}

void ChimeAlarm::ring()
{
    // Set before the attempt, so a failed load is not repeated at the next ring.
    if (!std::exchange(m_loaded, true))
        load();
    if (!m_sink)
        return;
    // The sink lets go of the buffer before it is closed; reopening puts the read position back at
    // 0.
    m_sink->stop();
    m_samples.close();
    m_samples.open(QIODevice::ReadOnly);
    m_sink->start(&m_samples);
}

} // namespace bw
