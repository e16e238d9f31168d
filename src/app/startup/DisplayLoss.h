#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace bw {

// Qt's X11 plugin ends the process the moment the display goes away (a logout, a crashed
// compositor, a killed server): it warns that the connection broke and exits, past aboutToQuit and
// the session's end. A message handler that sees that warning, or any fatal message, runs the
// rescue first, once, on the main thread. The rescue must not touch a window: none can be drawn.
// One instance per process; it puts the handler it replaced back when it goes.
class DisplayLoss {
public:
    explicit DisplayLoss(std::function<void()> rescue);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // Whether the message is the last the process gives before it ends.
    static bool endsTheProcess(QtMsgType type, const QString& message);

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

} // namespace bw
