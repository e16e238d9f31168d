#include "sessions/SprintConfirmation.h"

#include "platform/UserDefaults.h"
#include "sessions/SprintText.h"
#include "sessions/WritingSprint.h"
#include "settings/SprintKeys.h"
#include "shell/Alerts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace bw::SprintConfirmation {

namespace {

// Shows the question on the active window when there is one; on the first button, after the alert
// has closed, `then` gets that window (the one asked in, whichever is active by then).
void ask(const Services& services, const QString& question, const QString& action,
    std::optional<QLatin1String> suppressionKey, std::function<void(QWidget*)> then)
{
    // Without installed alerts nothing can be asked, so nothing is done.
    if (!services.alerts)
        return;
    QPointer<QWidget> window = services.activeWindow ? services.activeWindow() : nullptr;
    const QStringList buttons{action, QStringLiteral("Cancel")};
    auto answered = [window, then](int button) {
        if (button != 0)
            return;
        QTimer::singleShot(0, qApp, [window, then] { then(window); });
    };
    if (!suppressionKey) {
        services.alerts->ask(question, {}, buttons, WindowToken{window}, answered);
        return;
    }
    UserDefaults* defaults = &services.sprint->defaults();
    services.alerts->askWithSuppression(question, {}, buttons, suppressionTitle.toString(), WindowToken{window},
        [defaults, key = *suppressionKey, answered](int button, bool suppress) {
            // Ticked, the box switches the question off whichever button closed the alert.
            if (suppress)
                defaults->setBool(false, key);
            answered(button);
        });
}

} // namespace

Services sharedServices()
{
    return {&WritingSprint::shared(), Alerts::shared(), [] { return QApplication::activeWindow(); }};
}

void start(const Services& services)
{
    WritingSprint* sprint = services.sprint;
    if (!SprintKeys::warns(sprint->defaults(), SprintKeys::warn)) {
        sprint->setPendingFullScreenWindow(services.activeWindow ? services.activeWindow() : nullptr);
        sprint->start();
        return;
    }
    ask(services, SprintText::start(sprint->defaults()), QStringLiteral("Go"), SprintKeys::warn,
        [sprint](QWidget* window) {
            sprint->setPendingFullScreenWindow(window);
            sprint->start();
        });
}

void end(const Services& services)
{
    WritingSprint* sprint = services.sprint;
    ask(services, endQuestion, QStringLiteral("End Writing Sprint"), std::nullopt, [sprint](QWidget*) { sprint->end(); });
}

void offline(std::function<void()> then, const Services& services)
{
    if (!SprintKeys::warns(services.sprint->defaults(), SprintKeys::offlineWarn)) {
        then();
        return;
    }
    ask(services, offlineQuestion, QStringLiteral("Yes"), SprintKeys::offlineWarn, [then](QWidget*) { then(); });
}

} // namespace bw::SprintConfirmation
