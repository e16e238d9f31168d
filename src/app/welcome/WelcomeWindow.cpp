#include "app/welcome/WelcomeWindow.h"

#include "app/documents/DocumentWindows.h"
#include "app/welcome/WelcomeView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace bw {

WelcomeWindow::WelcomeWindow(
    DocumentWindows& windows, std::function<bool()> inCharge, ShellCommands commands, QObject* parent)
    : QObject(parent)
    , m_windows(windows)
    , m_inCharge(std::move(inCharge))
    , m_commands(std::move(commands))
{
}

WelcomeWindow::~WelcomeWindow()
{
    delete m_view;
}

void WelcomeWindow::show()
{
    if (m_isTerminating)
        return;
    if (!m_view) {
        m_view = new WelcomeView(m_commands);
        connect(m_view, &WelcomeView::closed, this, [this] {
            // Forgotten at once: the next show() builds a fresh window with the list read afresh.
            m_view.clear();
            emit closed();
        });
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_view->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_view->move(frame.topLeft());
        }
    }
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

void WelcomeWindow::startWatching()
{
    if (m_isWatching)
        return;
    m_isWatching = true;
    connect(&m_windows, &DocumentWindows::windowActivated, this, &WelcomeWindow::documentWindowActivated);
    connect(&m_windows, &DocumentWindows::windowClosed, this, &WelcomeWindow::documentWindowClosed);
}

bool WelcomeWindow::anyDocumentOnScreen() const
{
    const QList<QWidget*> windows = m_windows.windows();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) { return window->isVisible(); });
}

void WelcomeWindow::documentWindowActivated()
{
    // A document window becoming active ends any quit that was abandoned meanwhile.
    m_isTerminating = false;
    if (m_view)
        m_view->close();
}

void WelcomeWindow::setClosingPause(std::chrono::milliseconds pause)
{
    m_closingPause = pause;
    for (QTimer* running : m_closingPauses)
        running->start(pause);
}

// Every closed window waits out a pause of its own, so a second close does not put off the check
// that the first one started.
void WelcomeWindow::documentWindowClosed()
{
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    connect(pause, &QTimer::timeout, this, [this, pause] { closingPauseEnded(pause); });
    m_closingPauses.push_back(pause);
    pause->start(m_closingPause);
}

void WelcomeWindow::closingPauseEnded(QTimer* pause)
{
    std::erase(m_closingPauses, pause);
    pause->deleteLater();
    if (!m_isTerminating && !anyDocumentOnScreen())
        show();
}

} // namespace bw
