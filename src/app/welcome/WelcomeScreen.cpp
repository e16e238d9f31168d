/*
 * Decides whether this launch shows the welcome alert, and over which window. showIfFirstLaunch()
 * rules out launches with options and accounts that have seen it, then reads the helper's status,
 * which may arrive later. show() finds a window to ask over or waits for one to be activated, and
 * ask() puts the question and starts the set-up. The hasSeenWelcomeKey default is set when the
 * alert is answered or the helper turns out to be enabled; a launch that gives up earlier leaves
 * it unset, so a later one tries again.
 */
#include "app/welcome/WelcomeScreen.h"

#include "app/documents/DocumentWindows.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "shell/Alerts.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace bw {

void WelcomeScreen::showIfFirstLaunch(DocumentWindows& windows)
{
    showIfFirstLaunch({QCoreApplication::arguments(), &OfflineController::shared(), &OfflineDialogs::shared(),
        Alerts::shared(), &windows});
}

void WelcomeScreen::showIfFirstLaunch(const Environment& environment)
{
    const QStringList& arguments = environment.arguments;
    // The program's path is skipped, and std::min keeps the start within an empty list. One
    // argument beginning with a dash is enough to suppress the alert, while a plain file path does
    // not.
    if (std::any_of(arguments.begin() + std::min<qsizetype>(1, arguments.size()), arguments.end(),
            [](const QString& argument) { return argument.startsWith(u'-'); }))
        return;
    UserDefaults& defaults = environment.controller->defaults();
    if (defaults.boolForKey(hasSeenWelcomeKey))
        return;
    // The environment is captured by value because the answer may come after this function has
    // returned; the defaults are held by reference and must still exist then.
    environment.controller->registration().readStatus([environment, &defaults](HelperStatus status) {
        if (status == HelperStatus::enabled)
            defaults.setBool(true, hasSeenWelcomeKey);
        else
            show(environment);
    });
}

namespace {

const QString offlineParagraph = QStringLiteral(
    "To provide the best distraction-free environment, Brellonwick includes the ability to take your computer "
    "offline.");
const QString setUpParagraphs = QStringLiteral(
    "To do that, it installs a small system service, which asks for an administrator's password once.\n\n"
    "You can always set this up later or remove it in Settings.");
const QString usageParagraph = QStringLiteral(
    "Brellonwick also sends anonymous counts of the features you use and how well it runs \u2014 never your "
    "writing. You can turn this off in Settings.");

QString paragraphs(std::initializer_list<QString> parts)
{
    return QStringList(parts).join(QStringLiteral("\n\n"));
}

} // namespace

QString WelcomeScreen::informativeText()
{
    return paragraphs({offlineParagraph, setUpParagraphs, usageParagraph});
}

// Differs from informativeText() in the middle paragraph, which explains the other copy in place
// of the set-up.
QString WelcomeScreen::informativeTextForAnotherCopy(const QString& servedExecutable)
{
    return paragraphs({offlineParagraph, OfflineController::anotherCopyText(servedExecutable), usageParagraph});
}

void WelcomeScreen::show(const Environment& environment)
{
    DocumentWindows* windows = environment.windows;
    if (!windows) {
        ask(environment, nullptr);
        return;
    }
    // The helper's status may come seconds after the window: keys typed into an alert that opens
    // meanwhile would be lost, a space would press its button. The offer waits for a later launch.
    const QList<QWidget*> open = windows->windows();
    if (std::any_of(open.begin(), open.end(), [](const QWidget* window) { return window->isWindowModified(); }))
        return;
    // value(0) gives null for an empty list, so having no window and having a hidden front one
    // both lead to the wait below.
    if (QWidget* front = open.value(0); front && front->isVisible()) {
        ask(environment, front);
        return;
    }
    // Shown before its window, the alert would end up behind it.
    auto* waiting = new QObject(windows);
    // The waiting object is the connection's context, so the wait ends with it or with its parent,
    // the windows object. deleteLater() does not act at once; the explicit disconnect keeps a
    // second activation in the meantime from asking twice.
    QObject::connect(windows, &DocumentWindows::windowActivated, waiting, [environment, waiting](QWidget* window) {
        waiting->deleteLater();
        QObject::disconnect(environment.windows, nullptr, waiting, nullptr);
        ask(environment, window);
    });
}

void WelcomeScreen::ask(const Environment& environment, QWidget* window)
{
    // Set-up from a copy the helper does not serve would leave it serving the installed one still.
    const bool offers = environment.controller->servesThisCopy();
    const QString text
        = offers ? informativeText() : informativeTextForAnotherCopy(environment.controller->servedExecutable());
    const QStringList buttons = offers ? QStringList{QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}
                                       : QStringList{QStringLiteral("OK")};
    environment.alerts->ask(QStringLiteral("Welcome to Brellonwick"), text, buttons, WindowToken{window},
        [environment, offers](int button) {
            // Set before any set-up work, so quitting during set-up does not bring the alert back.
            environment.controller->defaults().setBool(true, hasSeenWelcomeKey);
            // Button 0 is "Set Up Offline" just when set-up is offered; otherwise it is "OK", so
            // the index alone would not do.
            if (!offers || button != 0)
                return;
            // The zero timer lets the alert's callback return before set-up starts. With the
            // controller as its context, the call is dropped if the controller is destroyed first.
            QTimer::singleShot(0, environment.controller, [environment] {
                environment.controller->setUp([dialogs = environment.dialogs](
                                                  const OfflineController::SetUpOutcome& outcome) {
                    dialogs->reportSetUp(outcome);
                });
            });
        });
}

} // namespace bw
