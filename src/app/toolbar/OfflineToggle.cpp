#include "app/toolbar/OfflineToggle.h"

#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineController.h"
#include "sessions/OfflineDialogs.h"
#include "sessions/SprintConfirmation.h"
#include "settings/SprintKeys.h"
#include "shell/Alerts.h"

#include <QApplication>
#include <QWidget>

namespace bw {

namespace {

// The question before going offline, unless switched off. Unlike the sprint's confirmation it also
// answers a cancel, which ends the request.
void confirmThroughAlerts(UserDefaults& defaults, std::function<void(bool)> then)
{
    Alerts* alerts = Alerts::shared();
    if (!SprintKeys::warns(defaults, SprintKeys::offlineWarn) || !alerts) {
        then(true);
        return;
    }
    alerts->askWithSuppression(SprintConfirmation::offlineQuestion, QString(),
        {QStringLiteral("Yes"), QStringLiteral("Cancel")}, SprintConfirmation::suppressionTitle.toString(),
        WindowToken{QApplication::activeWindow()}, [&defaults, then = std::move(then)](int button, bool suppress) {
            // Ticked, the box switches the question off whichever button closed the alert.
            if (suppress)
                defaults.setBool(false, SprintKeys::offlineWarn);
            then(button == 0);
        });
}

} // namespace

OfflineToggle& OfflineToggle::shared()
{
    static OfflineToggle* toggle = new OfflineToggle({OfflineController::shared(), OfflineDialogs::shared(),
        [](std::function<void(bool)> then) {
            confirmThroughAlerts(OfflineController::shared().defaults(), std::move(then));
        }});
    return *toggle;
}

OfflineToggle::OfflineToggle(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    connect(&m_services.controller, &OfflineController::isOfflineChanged, this, &OfflineToggle::isOfflineChanged);
}

bool OfflineToggle::isOffline() const
{
    return m_services.controller.isOffline();
}

void OfflineToggle::toggle()
{
    if (m_isBusy)
        return;
    setBusy(true);
    if (isOffline()) {
        m_services.controller.goOnline([this](const OfflineController::CommandResult& result) {
            setBusy(false);
            if (const std::optional<QString> detail = onlineFailure(result))
                m_services.dialogs.tell(onlineFailureTitle, *detail);
        });
        return;
    }
    // The helper hangs up on another copy: setting it up again from here would not help.
    if (!m_services.controller.servesThisCopy()) {
        setBusy(false);
        m_services.dialogs.tellAnotherCopy(failureTitle);
        return;
    }
    m_services.controller.registration().readStatus([this](HelperStatus status) {
        const auto cutIf = [this](bool goOn) {
            if (goOn)
                cutTheNetwork();
            else
                setBusy(false);
        };
        // Set up for other users only, the helper hangs up on this one: setting up records them.
        if (status == HelperStatus::enabled && m_services.controller.servesThisUser())
            m_services.confirm(cutIf);
        else
            m_services.dialogs.offerSetUp(cutIf);
    });
}

void OfflineToggle::cutTheNetwork()
{
    m_services.controller.goOffline(offlineSeconds, [this](const OfflineController::CommandResult& result) {
        setBusy(false);
        if (result.outcome) {
            if (result.outcome->ok)
                m_services.controller.countUsage(UsageFeature::offlineOn);
            else
                m_services.dialogs.tell(failureTitle, result.outcome->message);
            return;
        }
        // No answer: the cut may be in force all the same, and only the follow-up report can say.
        if (!result.followUp)
            m_services.dialogs.tell(failureTitle, OfflineController::unknownNetworkText);
        else if (result.followUp->isOffline)
            m_services.controller.countUsage(UsageFeature::offlineOn);
        else
            m_services.dialogs.tell(failureTitle, noAnswerDetail);
    });
}

std::optional<QString> OfflineToggle::onlineFailure(const OfflineController::CommandResult& result)
{
    if (result.outcome && result.outcome->ok)
        return std::nullopt;
    // A failed restore is one the helper goes on trying: it may have succeeded by the report.
    if (result.followUp && !result.followUp->isOffline)
        return std::nullopt;
    if (result.outcome)
        return result.outcome->message;
    if (!result.followUp)
        return QString(OfflineController::unknownNetworkText);
    return noAnswerDetail;
}

void OfflineToggle::setBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    emit busyChanged(busy);
}

} // namespace bw
