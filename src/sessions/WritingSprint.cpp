/*
 * Runs a writing sprint over the user defaults, the writing timer, a window and the offline
 * helper. start() saves the settings, overrides them and marks the sprint active, then locks and
 * runs the timer; end() undoes this, called directly or by the timer's callback. The stored active
 * flag and the snapshot let restoreIfStranded() put things right after a run that stopped in
 * mid-sprint. The helper's replies come later, so their handlers check again whether the sprint
 * still runs.
 */
#include "sessions/WritingSprint.h"

#include "analytics/UsageData.h"
#include "platform/UserDefaults.h"
#include "sessions/HelperRegistration.h"
#include "sessions/OfflineDialogs.h"
#include "sessions/WritingTimer.h"
#include "settings/SprintKeys.h"

#include <QApplication>

namespace bw {

WritingSprint::Environment WritingSprint::systemEnvironment()
{
    return {&UserDefaults::standard(), &WritingTimer::shared(),
        [](UsageFeature feature) { UsageData::shared().count(feature); }, [] { return QApplication::activeWindow(); },
        &OfflineController::shared(), &OfflineDialogs::shared()};
}

WritingSprint& WritingSprint::shared()
{
    // Created on first use and never deleted, so its destructor does not run at exit.
    static WritingSprint* const instance = new WritingSprint(systemEnvironment());
    return *instance;
}

// m_isActive starts from the stored flag, so after an unfinished run the object reports an active
// sprint until restoreIfStranded() clears it.
WritingSprint::WritingSprint(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_isActive(m_environment.defaults->boolForKey(SprintKeys::active))
{
}

bool WritingSprint::allowsScrolling() const
{
    return allows(SprintKeys::scrolling);
}

bool WritingSprint::allowsPaste() const
{
    return allows(SprintKeys::paste);
}

bool WritingSprint::allowsEarlierParagraphs() const
{
    return allows(SprintKeys::earlierParagraphs);
}

bool WritingSprint::allowsToolbar() const
{
    return allows(SprintKeys::toolbar);
}

bool WritingSprint::allows(QLatin1String key) const
{
    return !m_isActive || defaults().boolForKey(key);
}

void WritingSprint::setActive(bool active)
{
    // Written before the early return, so a stored flag that disagrees with the member is
    // corrected too; the signal comes only with a real change of the member.
    defaults().setBool(active, SprintKeys::active);
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged(active);
}

void WritingSprint::count(UsageFeature feature) const
{
    if (m_environment.countUsage)
        m_environment.countUsage(feature);
}

void WritingSprint::start()
{
    // A second start would take its snapshot from the sprint's own settings and lose the writer's.
    if (m_isActive)
        return;
    takeSnapshot();
    applySprintSettings();
    setActive(true);
    count(UsageFeature::sprintStarted);
    enterFullScreenIfWanted();
    goOfflineIfWanted();

    WritingTimer& timer = *m_environment.timer;
    // cancel() must come before the lock, under which it does nothing, and before set(), which
    // works only on an idle timer. start() comes after the lock, so the timer does not count it as
    // a start of its own.
    timer.cancel();
    timer.set(SprintKeys::sprintMinutes(defaults()));
    timer.lockForSprint([sprint = QPointer(this)] {
        if (sprint)
            sprint->end();
    });
    timer.start();
}

void WritingSprint::end()
{
    if (!m_isActive)
        return;
    // The state is read before unlockFromSprint(), which cancels a countdown still under way and
    // would make an early end look like a finished sprint.
    WritingTimer& timer = *m_environment.timer;
    // The countdown resets itself to idle before it calls back at its end.
    count(timer.state() == WritingTimer::State::idle ? UsageFeature::sprintFinished : UsageFeature::sprintEndedEarly);
    // Cleared before the timer is unlocked, so an end() called again from one of the signals
    // returns at once.
    setActive(false);
    timer.unlockFromSprint();
    restoreSnapshot();
    // Asked whether or not this sprint got as far as going offline, since a cut may still be on
    // its way; the answer is ignored.
    if (m_environment.offline)
        m_environment.offline->goOnline([](const OfflineController::CommandResult&) {});
}

void WritingSprint::restoreIfStranded()
{
    // Each restore removes the snapshot, so one found at launch comes from a sprint that did not
    // reach its end.
    if (defaults().hasKey(SprintKeys::snapshot)) {
        setActive(false);
        restoreSnapshot();
        return;
    }
    // Without a snapshot there is nothing to give back; a sprint no timer would ever end must not
    // start with this run.
    if (m_isActive || defaults().boolForKey(SprintKeys::active))
        setActive(false);
}

void WritingSprint::takeSnapshot()
{
    QVariantMap saved;
    for (QLatin1String key : SprintKeys::savedSettings) {
        // A setting with no stored value is left out of the map; restoreSnapshot() takes that gap
        // as the sign to remove the key.
        const QVariant value = defaults().objectForKey(key);
        if (value.isValid())
            saved.insert(key, value);
    }
    defaults().setDictionary(saved, SprintKeys::snapshot);
}

void WritingSprint::applySprintSettings()
{
    UserDefaults& store = defaults();
    store.setBool(SprintKeys::flag(store, SprintKeys::typewriterScrolling, SprintKeys::typewriterScrollingWhenAbsent),
        SprintKeys::typewriterScrollingEnabled);
    store.setBool(SprintKeys::flag(store, SprintKeys::focusHighlighting, SprintKeys::focusHighlightingWhenAbsent),
        SprintKeys::focusHighlightingEnabled);
    store.setBool(
        SprintKeys::flag(store, SprintKeys::statistics, SprintKeys::statisticsWhenAbsent), SprintKeys::statisticsEnabled);
    // This goes one way: a sprint that wants writing assistance leaves the writer's own settings
    // alone, and one that does not switches each of them off.
    if (SprintKeys::flag(store, SprintKeys::writingAssistance, SprintKeys::writingAssistanceWhenAbsent))
        return;
    for (QLatin1String key : SprintKeys::writingAssistanceSettings)
        store.setBool(false, key);
}

void WritingSprint::enterFullScreenIfWanted()
{
    QWidget* window = m_pendingFullScreenWindow;
    // Cleared even when full screen turns out not to be wanted, so the window counts for one start
    // only.
    m_pendingFullScreenWindow.clear();
    if (!window && m_environment.activeWindow)
        window = m_environment.activeWindow();
    if (!window || !SprintKeys::flag(defaults(), SprintKeys::fullScreen, SprintKeys::fullScreenWhenAbsent))
        return;
    // The widget given may sit inside a window, and showFullScreen() acts only on a top-level one.
    window = window->window();
    if (!window->isFullScreen())
        window->showFullScreen();
}

void WritingSprint::goOfflineIfWanted()
{
    OfflineController* controller = m_environment.offline;
    if (!controller || !controller->servesThisCopy()
        || !SprintKeys::flag(defaults(), SprintKeys::offline, SprintKeys::offlineWhenAbsent))
        return;
    // Widened to 64 bits before multiplying; a sprint of 50 minutes gives 3000 seconds.
    const qint64 seconds = qint64(SprintKeys::sprintMinutes(defaults())) * 60;
    // Nothing here is awaited: the countdown starts at once whatever the helper answers, and the
    // sprint may have ended by the time it does.
    controller->registration().readStatus(
        [controller, dialogs = m_environment.dialogs, seconds, sprint = QPointer(this)](HelperStatus status) {
            // The status may arrive after the sprint has ended or its object is gone, so both are
            // tested before anything is cut. A helper that is not enabled is passed over without a
            // message.
            if (!sprint || !sprint->isActive() || status != HelperStatus::enabled)
                return;
            // The helper hangs up on a user it was not set up for: asking would only time out.
            if (!controller->servesThisUser()) {
                if (dialogs)
                    dialogs->tell(failedOfflineTitle, notThisUserText.toString());
                return;
            }
            controller->goOffline(seconds, [controller, dialogs, sprint](const OfflineController::CommandResult& result) {
                if (!sprint)
                    return;
                if (!sprint->isActive()) {
                    // The end's go-online may have reached the helper before this cut did.
                    controller->goOnline([](const OfflineController::CommandResult&) {});
                    return;
                }
                if (!dialogs)
                    return;
                if (const std::optional<QString> detail = goOfflineFailure(result))
                    dialogs->tell(failedOfflineTitle, *detail);
            });
        });
}

// Gives nothing when the network was cut, known either from an answer that is ok or from a
// follow-up report that says offline. A refusal passes on the helper's own message. With neither
// answer nor report the state is unknown, so that text does not claim that the network still
// works.
std::optional<QString> WritingSprint::goOfflineFailure(const OfflineController::CommandResult& result)
{
    const QString paragraph = QStringLiteral("\n\n");
    if (result.outcome) {
        if (result.outcome->ok)
            return std::nullopt;
        // The helper undid whatever it had cut before it answered.
        return result.outcome->message + paragraph + runningOnlineText;
    }
    // Cutting can outlast the wait for an answer: the report that followed says what happened.
    if (!result.followUp)
        return QString(OfflineController::unknownNetworkText) + paragraph + repairHintText.toString();
    if (result.followUp->isOffline)
        return std::nullopt;
    return unchangedNetworkText + paragraph + repairHintText.toString() + paragraph + runningOnlineText;
}

void WritingSprint::restoreSnapshot()
{
    UserDefaults& store = defaults();
    const std::optional<QVariantMap> saved = store.dictionaryForKey(SprintKeys::snapshot);
    // Without a snapshot there is no telling what the settings were: leave them as they are rather
    // than wipe all seven.
    if (saved) {
        for (QLatin1String key : SprintKeys::savedSettings) {
            // An invalid value means the key had nothing stored before the sprint, so removing it
            // brings its default back into force.
            const QVariant value = saved->value(key);
            if (value.isValid())
                store.setValue(value, key);
            else
                store.removeObjectForKey(key);
        }
    }
    // Removed last, so a restore cut short can be done again from the start.
    store.removeObjectForKey(SprintKeys::snapshot);
}

} // namespace bw
