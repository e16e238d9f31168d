/*
 * Watches Qt's messages for one that ends the process and runs a rescue before passing it on. The
 * rescue and the replaced handler live in file-level variables, because Qt takes a plain function
 * pointer that can carry no object. The constructor fills them and installs the handler; the
 * destructor puts the old handler back before it clears them.
 */
#include "app/startup/DisplayLoss.h"

#include <QCoreApplication>
#include <QThread>

namespace bw {

namespace {

std::function<void()> rescue;
QtMessageHandler previous = nullptr;
bool rescued = false;

bool onMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss)
{
    Q_ASSERT(!rescue);
    rescue = std::move(onLoss);
    rescued = false;
    previous = qInstallMessageHandler(&DisplayLoss::handle);
}

DisplayLoss::~DisplayLoss()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
    rescue = nullptr;
}

bool DisplayLoss::endsTheProcess(QtMsgType type, const QString& message)
{
    return type == QtFatalMsg || message.contains(QLatin1String("X11 connection broke"));
}

void DisplayLoss::handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The rescue's own messages come back here; they pass straight on.
    if (!rescued && rescue && endsTheProcess(type, message) && onMainThread()) {
        // Set before the call, or a fatal message from inside the rescue would start it again.
        rescued = true;
        rescue();
    }
    if (previous)
        previous(type, context, message);
}

} // namespace bw
