#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace bw {

class OfflineController;
class OfflineDialogs;
class SwitchRow;
class UserDefaults;

// The writing sprint's length and the settings a sprint applies. The restrictions are shown as
// what they block, so their switches are the stored values inverted.
class SprintSettingsSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString anotherCopyTitle = QStringLiteral("Writing sprints cannot go offline in this copy.");

    SprintSettingsSection(UserDefaults& defaults, OfflineController& offline, OfflineDialogs& dialogs,
        QWidget* parent = nullptr);

    // "1 minute", "25 minutes".
    static QString lengthText(int minutes);

    QLabel* length() const { return m_length; }
    QToolButton* shorter() const { return m_shorter; }
    QToolButton* longer() const { return m_longer; }
    // The switch rows in the order shown.
    const QList<SwitchRow*>& rows() const { return m_rows; }
    SwitchRow* row(const QString& title) const;

private:
    void step(int minutes);
    void offlineChanged(bool on);

    UserDefaults& m_defaults;
    OfflineController& m_offline;
    OfflineDialogs& m_dialogs;
    QLabel* m_length;
    QToolButton* m_shorter;
    QToolButton* m_longer;
    QList<SwitchRow*> m_rows;
};

} // namespace bw
