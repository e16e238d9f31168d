#pragma once

#include "platform/SteadyClock.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace bw {

// Measures how late the thread that owns it answers a ping sent from a thread of its own. Pings
// do not wait for each other, so one long stall is answered late by every ping sent during it.
class HangWatchdog : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds firstPing{5000};
        std::chrono::milliseconds interval{1000};
        // What delays are measured on, read on both threads: the monotonic clock, which stands
        // still while the machine sleeps.
        SteadyClock now = systemSteadyClock();
    };

    // Starts pinging at once; `answer` runs on the owning thread with each delay in seconds.
    HangWatchdog(Timing timing, std::function<void(double seconds)> answer, QObject* parent = nullptr);
    // Stops the pings; answers still queued are dropped with the object.
    ~HangWatchdog() override;

signals:
    // Emitted on the watchdog's thread right after a ping was sent.
    void pingSent();

private:
    void run(Timing timing);
    void ping();

    std::function<void(double)> m_answer;
    SteadyClock m_now;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace bw
