#pragma once

#include "analytics/UsageFeature.h"
#include "sessions/OfflineController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>
#include <optional>

namespace bw {

class OfflineDialogs;
class UserDefaults;
class WritingTimer;

// A fixed stretch of undisturbed writing. Starting one saves the editor settings it changes under
// "sprintSnapshot", applies the sprint's own, may put the window in full screen and take the
// computer offline, and runs the writing timer locked for its length. Its end, early or on time,
// gives every saved setting back and asks the helper for the network again. The snapshot outlives
// a crash: the next launch restores it before any window opens. Main thread only.
class WritingSprint : public QObject {
    Q_OBJECT
public:
    struct Environment {
        UserDefaults* defaults = nullptr;
        WritingTimer* timer = nullptr;
        std::function<void(UsageFeature)> countUsage;
        // The window that has the keyboard; null when none has.
        std::function<QWidget*()> activeWindow;
        OfflineController* offline = nullptr;
        OfflineDialogs* dialogs = nullptr;
    };

    static constexpr QLatin1String failedOfflineTitle{"Brellonwick could not go offline."};
    static constexpr QLatin1String runningOnlineText{"The sprint is running; the network is not blocked."};
    static constexpr QLatin1String unchangedNetworkText{"The helper did not answer, so the network was not changed."};
    static constexpr QStringView repairHintText{
        u"If this keeps happening, remove the helper in Settings ▸ Offline and set it up again."};
    static constexpr QStringView notThisUserText{
        u"Offline is not set up for this user. Set up Offline for this user from Settings ▸ Offline."};

    // The standard defaults, the shared timer, recorder, controller and dialogs, and the active window.
    static Environment systemEnvironment();
    static WritingSprint& shared();

    explicit WritingSprint(Environment environment, QObject* parent = nullptr);

    bool isActive() const { return m_isActive; }
    UserDefaults& defaults() const { return *m_environment.defaults; }

    // True while no sprint runs; during one, the stored permission (false when nothing is stored).
    bool allowsScrolling() const;
    bool allowsPaste() const;
    bool allowsEarlierParagraphs() const;
    bool allowsToolbar() const;

    // The window to put in full screen at the next start; the active one when none is set.
    void setPendingFullScreenWindow(QWidget* window) { m_pendingFullScreenWindow = window; }

    void start();
    void end();
    // At launch, before any window: gives back the settings of a sprint the previous run left
    // unfinished. Touches no timer and asks nothing of the helper.
    void restoreIfStranded();

    // What the writer is told after going offline at the start, or nothing when nothing went wrong.
    static std::optional<QString> goOfflineFailure(const OfflineController::CommandResult& result);

signals:
    void isActiveChanged(bool isActive);

private:
    bool allows(QLatin1String key) const;
    void setActive(bool active);
    void count(UsageFeature feature) const;
    void takeSnapshot();
    void applySprintSettings();
    void enterFullScreenIfWanted();
    void goOfflineIfWanted();
    void restoreSnapshot();

    Environment m_environment;
    bool m_isActive = false;
    QPointer<QWidget> m_pendingFullScreenWindow;
};

} // namespace bw
