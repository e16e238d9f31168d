#pragma once

#include "offline-helper/EventLoop.h"

#include <QObject>
#include <unordered_map>

class QTimer;

namespace bw {

// The helper's loop in the running daemon: the Qt event loop of the main thread.
class QtEventLoop : public EventLoop {
public:
    QtEventLoop() = default;
    ~QtEventLoop() override;

    void post(std::function<void()> work) override;
    TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> work) override;
    void cancelTimer(TimerId id) override;
    void quit(int status) override;

private:
    QObject m_context;
    std::unordered_map<TimerId, QTimer*> m_timers;
    TimerId m_lastId = 0;
};

} // namespace bw
