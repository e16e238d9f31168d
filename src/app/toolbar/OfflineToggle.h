#pragma once

#include "sessions/OfflineController.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace bw {

class OfflineDialogs;

// What the toolbar's Offline item does, for every window at once: go online when offline; else,
// with the helper set up for this user, confirm and cut the network for four hours; else offer the
// set-up first. A copy the helper does not serve is told so instead. A cut that stays in force after
// going online was asked for is told with the helper's reason.
// One request at a time for the whole application: a press while one is under way does nothing,
// and the items show it busy meanwhile.
class OfflineToggle final : public QObject {
    Q_OBJECT

public:
    // Asks the writer (unless they switched the question off) and answers whether to go on.
    using Confirmation = std::function<void(std::function<void(bool confirmed)>)>;

    struct Services {
        OfflineController& controller;
        OfflineDialogs& dialogs;
        Confirmation confirm;
    };

    static constexpr qint64 offlineSeconds = 4 * 60 * 60;
    static inline const QString failureTitle = QStringLiteral("Brellonwick could not go offline.");
    static inline const QString noAnswerDetail = QStringLiteral(
        "The helper did not answer, so the network was not changed.\n\nTry restarting the helper under "
        "Settings ▸ Offline.");
    static inline const QString onlineFailureTitle = QStringLiteral("Brellonwick could not go online.");

    // Over the shared controller and dialogs, confirming through the shared alerts.
    static OfflineToggle& shared();

    explicit OfflineToggle(Services services, QObject* parent = nullptr);

    bool isOffline() const;
    bool isBusy() const { return m_isBusy; }
    void toggle();

signals:
    void busyChanged(bool busy);
    void isOfflineChanged(bool offline);

private:
    void cutTheNetwork();
    // What to tell the writer after going online was asked for; nothing when the network is back.
    static std::optional<QString> onlineFailure(const OfflineController::CommandResult& result);
    void setBusy(bool busy);

    Services m_services;
    bool m_isBusy = false;
};

} // namespace bw
