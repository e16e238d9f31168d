#pragma once

#include <QString>
#include <QStringList>

namespace bw {

class Alerts;
class OfflineController;
class OfflineDialogs;

// The first-launch alert: welcomes the writer once per account and offers to set up Offline.
class WelcomeScreen {
public:
    struct Environment {
        QStringList arguments; // the launch arguments, the program's path first
        OfflineController* controller = nullptr;
        OfflineDialogs* dialogs = nullptr;
        Alerts* alerts = nullptr;
    };

    static constexpr QLatin1String hasSeenWelcomeKey{"hasSeenWelcome"};

    // With this process's arguments and the shared controller, dialogs and alerts.
    static void showIfFirstLaunch();
    static void showIfFirstLaunch(const Environment& environment);

    static QString informativeText();

private:
    static void show(const Environment& environment);
};

} // namespace bw
