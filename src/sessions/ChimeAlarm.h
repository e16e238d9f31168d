#pragma once

#include "sessions/Alarm.h"

#include <QString>

#include <memory>

class QSoundEffect;

namespace bw {

// The application's chime, the resource "timer.wav", read into memory the first time it rings.
// Without the resource or an audio device it stays silent and reports nothing.
class ChimeAlarm final : public Alarm {
public:
    static constexpr QLatin1String resource{":/timer.wav"};

    ChimeAlarm();
    ~ChimeAlarm() override;

    void ring() override;

private:
    std::unique_ptr<QSoundEffect> m_sound;
    bool m_loaded = false;
};

} // namespace bw
