#pragma once

namespace bw {

// The sound at the end of a countdown.
class Alarm {
public:
    virtual ~Alarm() = default;
    // Plays the sound from its start, stopping it first when it is still playing.
    virtual void ring() = 0;
};

} // namespace bw
