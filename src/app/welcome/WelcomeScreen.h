#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace bw {

class Alerts;
class DocumentWindows;
class OfflineController;
class OfflineDialogs;

// The first-launch alert: welcomes the writer once per account and offers to set up Offline, or
// tells a copy the helper does not serve that it only answers the installed one. It is the alert of
// the document window the writer is about to type in, on top of it; it waits for one to come
// forward when there is none yet.
class WelcomeScreen {
public:
    struct Environment {
        QStringList arguments; // the launch arguments, the program's path first
        OfflineController* controller = nullptr;
        OfflineDialogs* dialogs = nullptr;
        Alerts* alerts = nullptr;
        // None asks at once, of no window.
        DocumentWindows* windows = nullptr;
    };

    static constexpr QLatin1String hasSeenWelcomeKey{"hasSeenWelcome"};

    // With this process's arguments and the shared controller, dialogs and alerts.
    static void showIfFirstLaunch(DocumentWindows& windows);
    static void showIfFirstLaunch(const Environment& environment);

    static QString informativeText();
    // In a copy the helper does not serve, which is offered no set-up.
    static QString informativeTextForAnotherCopy(const QString& servedExecutable);

private:
    static void show(const Environment& environment);
    static void ask(const Environment& environment, QWidget* window);
};

} // namespace bw
