#pragma once

#include "shell/WindowToken.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace bw {

// Alerts with a title and an informative text: a sheet on the window when there is one, else a
// modal panel. The application shell installs the real ones; tests install their own.
class Alerts {
public:
    virtual ~Alerts() = default;

    // An informational alert with the standard single button; nothing follows its dismissal.
    virtual void say(const QString& message, const QString& informative, WindowToken window) = 0;
    // An alert whose first button is the default; the completion gets the index of the button
    // chosen, on the main thread.
    virtual void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
        std::function<void(int button)> completion)
        = 0;

    // As ask(), with a check box under the message titled `suppressionTitle`; the completion also
    // gets whether the box was ticked, whichever button closed the alert. Alerts that cannot show
    // a box ask without one and report it unticked.
    virtual void askWithSuppression(const QString& message, const QString& informative, const QStringList& buttons,
        const QString& suppressionTitle, WindowToken window, std::function<void(int button, bool suppress)> completion);

    // Null until one is installed.
    static Alerts* shared();
    static void setShared(Alerts* alerts);
};

} // namespace bw
