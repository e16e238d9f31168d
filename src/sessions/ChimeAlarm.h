#pragma once

#include "sessions/Alarm.h"

#include <QAudioFormat>
#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QAudioSink;

namespace bw {

// The application's chime, the resource "timer.wav", read into memory the first time it rings.
// Without the resource or an audio device it stays silent and reports nothing.
class ChimeAlarm final : public Alarm {
public:
    static constexpr QLatin1String resource{":/timer.wav"};

    // The samples of a 16-bit PCM wave and their format; none for anything else.
    struct Wave {
        QAudioFormat format;
        QByteArray samples;
    };
    static std::optional<Wave> readWave(const QByteArray& file);

    ChimeAlarm();
    ~ChimeAlarm() override;

    void ring() override;

private:
    void load();

    // Declared before the sink that reads it, so that it outlives the sink.
    QBuffer m_samples;
    // Played through a sink of its own rather than a sound effect: the sound effects' shared cache
    // deadlocks at exit when a sample is still loading.
    std::unique_ptr<QAudioSink> m_sink;
    bool m_loaded = false;
};

} // namespace bw
