#pragma once

#include "sessions/OfflineController.h"
#include "shell/WindowToken.h"

#include <QString>

#include <chrono>
#include <functional>

namespace bw {

class Alerts;

// The alerts that lead the writer through setting up the offline helper and report how it went: on
// the active window when there is one, else for the whole application.
class OfflineDialogs {
public:
    struct Settings {
        OfflineController* controller = nullptr;
        Alerts* alerts = nullptr;
        std::function<WindowToken()> activeWindow;
        std::chrono::milliseconds setUpReportTimeout{8000};
    };

    // Over the shared controller and alerts; windows come from the source the shell installs.
    static OfflineDialogs& shared();
    static void setActiveWindowSource(std::function<WindowToken()> source);

    explicit OfflineDialogs(Settings settings);

    // Offers set-up; `then` gets true only when the helper was set up and answered.
    void offerSetUp(std::function<void(bool)> then);
    // Tells the writer how set-up went; `then` gets true only when the helper is set up and answered.
    void reportSetUp(const OfflineController::SetUpOutcome& outcome, std::function<void(bool)> then = {});
    // A message with the single button "OK".
    void tell(const QString& title, const QString& detail);
    // Says, under `title`, that the helper serves another copy than this one.
    void tellAnotherCopy(const QString& title);

private:
    void reportHelperAnswer(std::function<void(bool)> then);
    void askToRetry(const QString& title, const QString& detail, std::function<void()> retry, std::function<void()> later);
    Alerts& alerts() const;
    WindowToken window() const;

    Settings m_settings;
};

} // namespace bw
