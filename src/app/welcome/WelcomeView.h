#pragma once

#include "app/window/ShellCommands.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class QListWidget;
class QPushButton;
class QStackedWidget;

namespace bw {

// The welcome window's contents: icon, name, version and the three buttons on the left, the
// recent documents on the right. A fixed 641 × 420 window that deletes itself when closed.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Welcome to Brellonwick");

    explicit WelcomeView(const ShellCommands& commands, QWidget* parent = nullptr);

    // The documents listed, as read when the view was made.
    const QList<QUrl>& recents() const { return m_recents; }
    // The "Version " line.
    static QString versionLine();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* makeLeftColumn();
    QWidget* makeRecentsColumn();
    void openSelected();
    void addShortcuts();

    ShellCommands m_commands;
    QList<QUrl> m_recents;
    QListWidget* m_list = nullptr;
    QPushButton* m_firstButton = nullptr;
};

} // namespace bw
