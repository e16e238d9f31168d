/*
 * Holds the installed alerts as a plain pointer that setShared() replaces without deleting the old
 * object.
 */
#include "shell/Alerts.h"

namespace bw {

namespace {
Alerts* installed = nullptr;
}

void Alerts::askWithSuppression(const QString& message, const QString& informative, const QStringList& buttons,
    const QString&, WindowToken window, std::function<void(int button, bool suppress)> completion)
{
    // `completion` is captured by value, so it remains usable if the answer comes after this
    // returns.
    ask(message, informative, buttons, window, [completion](int button) { completion(button, false); });
}

Alerts* Alerts::shared()
{
    return installed;
}

void Alerts::setShared(Alerts* alerts)
{
    installed = alerts;
}

} // namespace bw
