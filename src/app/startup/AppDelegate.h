#pragma once

#include "app/startup/LaunchArguments.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace bw {

class AfterFirstPaint;
class DocumentController;
class DocumentWindows;
class TerminationSignals;
class UsageData;
class WelcomeWindow;
struct HandOver;

// The application's launch, reopen and termination duties.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // How long after launch a launch without documents is settled.
    static constexpr int emptyLaunchDelayMilliseconds = 600;

    // The duties of other subsystems at launch, in the order they run; an unset one is skipped.
    struct LaunchDuties {
        std::function<void()> startLookSharing;
        std::function<void()> offlineDuties;
        // Runs after launching has finished, on the next turn of the event loop.
        std::function<void()> firstLaunchOffer;
    };

    struct Services {
        DocumentController& controller;
        DocumentWindows& windows;
        WelcomeWindow& welcome;
        UsageData& usage;
        // Ends the event loop with the status (QCoreApplication::exit in the application).
        std::function<void(int status)> exit;
    };

    AppDelegate(LaunchArguments arguments, Services services, LaunchDuties duties, QObject* parent = nullptr);

    // The launch sequence, then the launch's own files or new document. A launch with files opens
    // them first and runs the launch duties after the first paint (or the empty-launch delay).
    void didFinishLaunching();
    bool areLaunchDutiesPending() const;
    // A later launch's files, new document or bare reopen.
    void receive(const HandOver& handOver);
    // Opens each file in its own window; one presented error for each that fails.
    void openFiles(const QStringList& paths);
    // A launch without files while running: the most recently active document window comes
    // forward; without one, the welcome window when it is in charge, else a new document.
    void reopen();
    // A new untitled document; when that fails and no window is left, the application quits.
    void newDocument();

    // Quit: the document windows close through the controller; abandoning the quit (a failed
    // save the writer cancels) clears the welcome window's terminating state again.
    void quit();
    // A termination signal or the session's end: everything closes without questions.
    void quitWithoutQuestions();
    // Termination signals and the session manager's request to save quit without questions.
    void watch(TerminationSignals& termination);
    // Just before the process ends (the application's aboutToQuit): the usage session is closed
    // and saved while recording.
    void willTerminate();

    // Tests stretch or shorten the wait; a check already waiting starts again with the new delay.
    void setEmptyLaunchDelay(std::chrono::milliseconds delay) { m_emptyLaunchCheck.setInterval(delay); }
    bool isEmptyLaunchCheckPending() const { return m_emptyLaunchCheck.isActive(); }

private:
    void runLaunchDuties();
    // Starts the empty-launch check and the welcome window's watch of the document windows, once.
    void watchWindows();
    void checkEmptyLaunch();
    void raiseMostRecentDocumentWindow();
    bool anyWindowOnScreen() const;

    LaunchArguments m_arguments;
    Services m_services;
    LaunchDuties m_duties;
    QTimer m_emptyLaunchCheck;
    AfterFirstPaint* m_pendingDuties = nullptr;
    bool m_watchesWindows = false;
};

} // namespace bw
