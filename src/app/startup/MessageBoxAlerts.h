#pragma once

#include "shell/Alerts.h"

namespace bw {

// Alerts as message boxes: window-modal on the window they concern (the active window when they
// name none), application-modal when there is no window; once answered, the window has the
// keyboard again. The last of several buttons answers Escape, so it should be the one that cancels.
class MessageBoxAlerts final : public Alerts {
public:
    void say(const QString& message, const QString& informative, WindowToken window) override;
    void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
        std::function<void(int button)> completion) override;
    void askWithSuppression(const QString& message, const QString& informative, const QStringList& buttons,
        const QString& suppressionTitle, WindowToken window,
        std::function<void(int button, bool suppress)> completion) override;
};

} // namespace bw
