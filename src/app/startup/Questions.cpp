/*
 * Passes questions and messages to the installed Alerts, looked up anew on each call, and writes
 * them to the log when there is none.
 */
#include "app/startup/Questions.h"

#include "shell/Alerts.h"

#include <QDebug>

namespace bw::Questions {

void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
    std::function<void(int button)> completion)
{
    if (Alerts* alerts = Alerts::shared()) {
        alerts->ask(message, informative, buttons, window, std::move(completion));
        return;
    }
    qWarning().noquote() << message << informative;
    // Runs before ask() returns. Three buttons answer 2; an empty list gives -1.
    completion(int(buttons.size()) - 1);
}

void tell(const QString& message, const QString& informative, WindowToken window)
{
    if (Alerts* alerts = Alerts::shared())
        alerts->say(message, informative, window);
    else
        qWarning().noquote() << message << informative;
}

} // namespace bw::Questions
