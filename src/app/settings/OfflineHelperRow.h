#pragma once

#include "sessions/HelperStatus.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;

namespace bw {

class OfflineController;
class OfflineDialogs;

// The Offline settings row: what the helper's state is and the one action that fits it. It reads the
// state when shown, when the application becomes active and after each action; only the latest
// refresh may write what it found.
class OfflineHelperRow : public QWidget {
    Q_OBJECT
public:
    enum class Action { none, remove, restart, setUp };

    struct Content {
        QString wording;
        QString button; // empty: no button
        Action action = Action::none;
        QString caption;

        bool operator==(const Content&) const = default;
    };

    // `reachable`: whether the enabled helper answered the last report; nothing while not asked.
    static Content contentFor(HelperStatus status, std::optional<bool> reachable, bool servesThisCopy,
        bool servesThisUser, const QString& servedExecutable);

    OfflineHelperRow(OfflineController& controller, OfflineDialogs& dialogs,
        std::chrono::milliseconds reportTimeout = std::chrono::milliseconds(8000), QWidget* parent = nullptr);

    void refresh();
    const Content& content() const { return m_content; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void present(const Content& content);
    void act();

    OfflineController& m_controller;
    OfflineDialogs& m_dialogs;
    std::chrono::milliseconds m_reportTimeout;
    quint64 m_latestRefresh = 0;
    HelperStatus m_status = HelperStatus::notRegistered;
    std::optional<bool> m_reachable;
    Content m_content;
    QLabel* m_label;
    QPushButton* m_button;
    QLabel* m_caption;
};

} // namespace bw
