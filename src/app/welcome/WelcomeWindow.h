#pragma once

#include "app/window/ShellCommands.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace bw {

class DocumentWindows;
class WelcomeView;

// The welcome window: it stands in for an untitled document when the application has nothing to
// show. It opens when the last document window closes and closes when a document window becomes
// active; no more than one exists.
class WelcomeWindow : public QObject {
    Q_OBJECT

public:
    // How long after the last document window closed the welcome window comes, so that a
    // document replacing the closed one keeps it away.
    static constexpr int closingPauseMilliseconds = 300;

    WelcomeWindow(DocumentWindows& windows, std::function<bool()> inCharge, ShellCommands commands,
        QObject* parent = nullptr);
    ~WelcomeWindow() override;

    // Whether launches without documents and reopening show this window instead of an untitled
    // document; asked afresh each time, as the first-launch alert may have been answered since.
    bool isInCharge() const { return m_inCharge(); }

    // Set while a quit is in progress: the window is not shown then.
    bool isTerminating() const { return m_isTerminating; }
    void setTerminating(bool terminating) { m_isTerminating = terminating; }

    // Brings the window forward, making it when needed; nothing while terminating.
    void show();
    // Follows the document windows from now on.
    void startWatching();
    bool isWatching() const { return m_isWatching; }

    // The window while it is open.
    WelcomeView* view() const { return m_view; }
    bool anyDocumentOnScreen() const;

    // Tests stretch or shorten the pause; pauses under way start again with the new length.
    void setClosingPause(std::chrono::milliseconds pause);
    bool isClosingPauseRunning() const { return !m_closingPauses.empty(); }

signals:
    // The writer closed the window, or a document window becoming active did.
    void closed();

private:
    void documentWindowActivated();
    void documentWindowClosed();
    void closingPauseEnded(QTimer* pause);

    DocumentWindows& m_windows;
    std::function<bool()> m_inCharge;
    ShellCommands m_commands;
    bool m_isTerminating = false;
    bool m_isWatching = false;
    QPointer<WelcomeView> m_view;
    std::chrono::milliseconds m_closingPause{closingPauseMilliseconds};
    std::vector<QTimer*> m_closingPauses;
};

} // namespace bw
