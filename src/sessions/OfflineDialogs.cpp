/*
 * Leads the writer through setting up the offline helper as a chain of alerts and controller
 * calls, with the next step in a callback. Accepting the offer starts the controller's set-up, its
 * outcome goes to reportSetUp, and a finished set-up counts only once the helper has sent a
 * report. A missing approval or answer offers a retry that loops back into the same steps, until
 * the helper answers, a step fails or the writer chooses Later. `then` travels along the chain and
 * is called at its end. The callbacks hold a bare `this`, so the object must outlive open alerts
 * and pending controller calls.
 */
#include "sessions/OfflineDialogs.h"

#include "platform/UserDefaults.h"
#include "shell/Alerts.h"

namespace bw {

namespace {

// A function-local static is made on first use, so the source can be set however early during
// start-up.
std::function<WindowToken()>& windowSource()
{
    static std::function<WindowToken()> source;
    return source;
}

QString noAnswerText(const QString& served)
{
    // A helper that hangs up on this copy and one that is not running both end in no report, so
    // the text covers both causes.
    return QStringLiteral("The helper was installed but did not answer, so Offline would not work.\n\n")
        + OfflineController::anotherCopyText(served)
        + QStringLiteral(" If this copy runs from somewhere else, start the installed one; otherwise "
                         "`journalctl -u com.osterlaine.brellonwick.offline.service` shows what went wrong.");
}

} // namespace

OfflineDialogs& OfflineDialogs::shared()
{
    static OfflineDialogs instance({&OfflineController::shared(), nullptr, [] {
                                        // The source is looked up at each call, so one set after
                                        // the shared object was made still takes effect.
                                        const auto& source = windowSource();
                                        return source ? source() : WindowToken{};
                                    }});
    return instance;
}

void OfflineDialogs::setActiveWindowSource(std::function<WindowToken()> source)
{
    windowSource() = std::move(source);
}

OfflineDialogs::OfflineDialogs(Settings settings)
    : m_settings(std::move(settings))
{
}

Alerts& OfflineDialogs::alerts() const
{
    // Without alerts of its own, the object needs the shared ones installed before the first
    // question, as the pointer is dereferenced unchecked.
    return m_settings.alerts ? *m_settings.alerts : *Alerts::shared();
}

WindowToken OfflineDialogs::window() const
{
    return m_settings.activeWindow ? m_settings.activeWindow() : WindowToken{};
}

void OfflineDialogs::offerSetUp(std::function<void(bool)> then)
{
    alerts().ask(QStringLiteral("Offline is not set up yet."),
        QStringLiteral("To set up offline, Brellonwick installs a small system service. Your computer asks for an "
                       "administrator's password once.\n\nYou can always set this up later or remove it in Settings."),
        {QStringLiteral("Set Up Offline"), QStringLiteral("Not now")}, window(), [this, then](int button) {
            // Only the first button, index 0, goes on. `then` is called directly here, so it must
            // not be empty; reportSetUp alone fills in a missing one.
            if (button != 0) {
                then(false);
                return;
            }
            m_settings.controller->setUp(
                [this, then](const OfflineController::SetUpOutcome& outcome) { reportSetUp(outcome, then); });
        });
}

void OfflineDialogs::reportSetUp(const OfflineController::SetUpOutcome& outcome, std::function<void(bool)> then)
{
    if (!then)
        then = [](bool) {};
    using Kind = OfflineController::SetUpOutcome::Kind;
    switch (outcome.kind) {
    case Kind::needsApproval:
        askToRetry(QStringLiteral("One more step"),
            QStringLiteral("The helper is switched on but not running yet. Brellonwick can start it; your computer "
                           "asks for an administrator's password."),
            [this, then] {
                // The new outcome comes back through reportSetUp, so the same question can appear
                // again for as long as approval is missing.
                m_settings.controller->setUp(
                    [this, then](const OfflineController::SetUpOutcome& again) { reportSetUp(again, then); });
            },
            [then] { then(false); });
        return;
    case Kind::failed:
        tell(QStringLiteral("Brellonwick could not set up Offline."),
            outcome.message + QStringLiteral("\n\nYou can try again in Settings."));
        then(false);
        return;
    case Kind::done:
        // Counted here and not in reportHelperAnswer, which runs again after a successful restart
        // and would count one set-up twice.
        m_settings.controller->countUsage(UsageFeature::offlineSetUp);
        m_settings.controller->rememberRegistrationBundle();
        reportHelperAnswer(then);
        return;
    }
}

void OfflineDialogs::reportHelperAnswer(std::function<void(bool)> then)
{
    OfflineController& controller = *m_settings.controller;
    controller.report(m_settings.setUpReportTimeout, [this, then, &controller](std::optional<OfflineController::Report> report) {
        if (report) {
            // Having sprints go offline is switched on only after a report has arrived, so a
            // silent helper leaves the setting as it was.
            controller.defaults().setBool(true, OfflineController::sprintOfflineKey);
            tell(QStringLiteral("Offline is set up."),
                QStringLiteral("You can take your computer offline from the toolbar, or have a writing sprint do it "
                               "for you."));
            then(true);
            return;
        }
        askToRetry(QStringLiteral("Offline needs switching on."), noAnswerText(controller.servedExecutable()),
            [this, then, &controller] {
                controller.restartHelper([this, then](std::optional<QString> error) {
                    // A failed restart ends the chain as a failed set-up; a successful one asks
                    // for a report again, since restarting alone does not prove that the helper
                    // answers.
                    if (error)
                        reportSetUp({OfflineController::SetUpOutcome::Kind::failed, *error}, then);
                    else
                        reportHelperAnswer(then);
                });
            },
            [then] { then(false); });
    });
}

void OfflineDialogs::askToRetry(
    const QString& title, const QString& detail, std::function<void()> retry, std::function<void()> later)
{
    alerts().ask(title, detail, {QStringLiteral("Try Again"), QStringLiteral("Later")}, window(),
        [retry, later](int button) { button == 0 ? retry() : later(); });
}

void OfflineDialogs::tell(const QString& title, const QString& detail)
{
    alerts().say(title, detail, window());
}

void OfflineDialogs::tellAnotherCopy(const QString& title)
{
    tell(title, OfflineController::anotherCopyText(m_settings.controller->servedExecutable()));
}

} // namespace bw
