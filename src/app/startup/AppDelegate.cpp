/*
 * Steers the application from launch to exit by passing work to the document, welcome window and
 * usage services it was given. A launch without files runs the launch duties at once, while one
 * with files opens them first and leaves the duties to AfterFirstPaint. Later launches arrive
 * through receive(), which opens files, makes a new document or brings a window forward. Both ways
 * of quitting mark the welcome window as terminating before any document closes, and end in the
 * exit service; the usage session is saved on aboutToQuit.
 */
#include "app/startup/AppDelegate.h"

#include "analytics/UsageData.h"
#include "app/documents/DocumentWindows.h"
#include "app/startup/AfterFirstPaint.h"
#include "app/startup/HandOver.h"
#include "app/startup/TerminationSignals.h"
#include "app/welcome/WelcomeView.h"
#include "app/welcome/WelcomeWindow.h"
#include "shell/DocumentController.h"

#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace bw {

// The services hold references, so the controller, windows, welcome window and usage data must
// outlive this object.
AppDelegate::AppDelegate(LaunchArguments arguments, Services services, LaunchDuties duties, QObject* parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_services(std::move(services))
    , m_duties(std::move(duties))
{
    m_emptyLaunchCheck.setSingleShot(true);
    m_emptyLaunchCheck.setInterval(emptyLaunchDelayMilliseconds);
    connect(&m_emptyLaunchCheck, &QTimer::timeout, this, &AppDelegate::checkEmptyLaunch);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppDelegate::willTerminate);
    // With no document window left, closing the welcome window leaves nothing to reach.
    connect(&m_services.welcome, &WelcomeWindow::closed, this, [this] {
        // During a quit the quitting code calls exit itself, so a welcome window that closes then
        // must not do it too.
        if (!m_services.welcome.isTerminating() && m_services.windows.windows().isEmpty())
            m_services.exit(0);
    });
}

void AppDelegate::didFinishLaunching()
{
    if (m_arguments.files.isEmpty()) {
        runLaunchDuties();
        if (m_arguments.newDocument)
            newDocument();
        return;
    }
    // Started here instead of waiting for the duties, so that the empty-launch delay counts from
    // the launch; the later call from runLaunchDuties() then does nothing.
    watchWindows();
    // The launch's documents need none of the duties to reach the screen, so they come first; an
    // alert about one that fails to open is a first paint as well.
    m_pendingDuties = new AfterFirstPaint(
        std::chrono::milliseconds(emptyLaunchDelayMilliseconds), [this] { runLaunchDuties(); }, this);
    // Comes after the paint watcher is made, because a paint that happened earlier would go
    // unnoticed and the duties would wait for the timer.
    openFiles(m_arguments.files);
}

// The pointer stays null when the launch had no files, since the duties then ran directly.
bool AppDelegate::areLaunchDutiesPending() const
{
    return m_pendingDuties && m_pendingDuties->isPending();
}

// The flag is set by the first call, and later ones return before they could restart the timer.
void AppDelegate::watchWindows()
{
    if (std::exchange(m_watchesWindows, true))
        return;
    m_emptyLaunchCheck.start();
    m_services.welcome.startWatching();
}

void AppDelegate::runLaunchDuties()
{
    if (m_duties.startLookSharing)
        m_duties.startLookSharing();
    if (m_arguments.startsUsageRecording())
        m_services.usage.start();
    watchWindows();
    if (m_duties.offlineDuties)
        m_duties.offlineDuties();
    // The zero timer has this object as its context, so the offer is dropped if the delegate is
    // destroyed first.
    if (m_duties.firstLaunchOffer && m_arguments.allowsFirstLaunchOffer())
        QTimer::singleShot(0, this, m_duties.firstLaunchOffer);
}

void AppDelegate::receive(const HandOver& handOver)
{
    // Qt's platform plugins read the launcher's tokens from the environment when a window is
    // next activated, which ends the launch feedback and lets the compositor raise it.
    if (!handOver.startupId.isEmpty())
        qputenv("DESKTOP_STARTUP_ID", handOver.startupId.toUtf8());
    if (!handOver.activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", handOver.activationToken.toUtf8());

    // Files win over a request for a new document, and a hand-over with neither is a bare reopen.
    if (!handOver.files.isEmpty())
        openFiles(handOver.absoluteFiles());
    else if (handOver.newDocument)
        newDocument();
    else
        reopen();
}

void AppDelegate::openFiles(const QStringList& paths)
{
    DocumentController& controller = m_services.controller;
    for (const QString& path : paths) {
        controller.openDocument(QUrl::fromLocalFile(path), [&controller](const std::optional<FileError>& error) {
            if (error)
                controller.presentError(*error);
        });
    }
}

void AppDelegate::reopen()
{
    if (!m_services.windows.windows().isEmpty())
        raiseMostRecentDocumentWindow();
    else if (m_services.welcome.isInCharge())
        m_services.welcome.show();
    else
        newDocument();
}

void AppDelegate::newDocument()
{
    const std::optional<FileError> error = m_services.windows.newDocument();
    if (!error)
        return;
    m_services.controller.presentError(*error);
    // With nothing on screen the user would have no way to reach the application, so it ends with
    // a failing status.
    if (!anyWindowOnScreen())
        m_services.exit(1);
}

// The outcome arrives through a callback, so the terminating state stays set until the documents
// have all closed or the quit is given up.
void AppDelegate::quit()
{
    WelcomeWindow& welcome = m_services.welcome;
    welcome.setTerminating(true);
    m_services.windows.closeAllForQuit([this, &welcome](bool allClosed) {
        if (allClosed)
            m_services.exit(0);
        else
            welcome.setTerminating(false);
    });
}

void AppDelegate::quitWithoutQuestions()
{
    m_services.welcome.setTerminating(true);
    m_services.windows.closeAllWithoutQuestions();
    m_services.exit(0);
}

void AppDelegate::watch(TerminationSignals& termination)
{
    connect(&termination, &TerminationSignals::received, this, &AppDelegate::quitWithoutQuestions);
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &AppDelegate::quitWithoutQuestions);
}

// Does nothing when usage is not being recorded. The session is closed before saving so that the
// saved data includes its end.
void AppDelegate::willTerminate()
{
    UsageData& usage = m_services.usage;
    if (!usage.isRecording())
        return;
    usage.closeSession();
    usage.save();
}

// Runs once the delay is over, for launches with files too: if none of them reached the screen,
// the user still gets the welcome window or a new document.
void AppDelegate::checkEmptyLaunch()
{
    if (m_services.welcome.anyDocumentOnScreen())
        return;
    if (m_services.welcome.isInCharge())
        m_services.welcome.show();
    else
        newDocument();
}

// Needs at least one document window, which reopen() checks first; the list's first entry is taken
// as the most recent.
void AppDelegate::raiseMostRecentDocumentWindow()
{
    QWidget* window = m_services.windows.windows().first();
    window->show();
    window->raise();
    window->activateWindow();
}

// The welcome window's view may not exist, so it is tested before its visibility.
bool AppDelegate::anyWindowOnScreen() const
{
    return m_services.welcome.anyDocumentOnScreen()
        || (m_services.welcome.view() && m_services.welcome.view()->isVisible());
}

} // namespace bw
