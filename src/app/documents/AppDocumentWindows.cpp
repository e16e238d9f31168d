#include "app/documents/AppDocumentWindows.h"

#include "app/documents/AppDocument.h"
#include "app/documents/AppDocumentController.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace bw {

AppDocumentWindows::AppDocumentWindows(AppDocumentController& controller, QObject* parent)
    : DocumentWindows(parent)
    , m_controller(controller)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        focusMoved(now);
        // The keyboard leaves a window that is closing before the window is hidden.
        if (old && !now)
            QTimer::singleShot(0, this, [this, closing = QPointer<QWidget>(old->window())] {
                if (!closing || !closing->isVisible())
                    handBackTheKeyboard();
            });
    });
}

// A window of ours closed with the keyboard (Settings, Open Quickly, a document): without a window
// manager nothing gives it to another window, and the writer's next keys would reach none.
void AppDocumentWindows::handBackTheKeyboard()
{
    if (QApplication::activeWindow() || QApplication::activeModalWidget())
        return;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window && window->isVisible()) {
            window->activateWindow();
            return;
        }
    }
}

void AppDocumentWindows::adopt(QWidget* window)
{
    m_windows.prepend(window);
    // A widget tells of its end before its guards are cleared: it is taken out by its address.
    connect(window, &QObject::destroyed, this, [this, window] {
        m_windows.removeIf([window](const QPointer<QWidget>& known) { return known.isNull() || known == window; });
        emit windowClosed(window);
    });
}

void AppDocumentWindows::focusMoved(QWidget* now)
{
    // Focus leaving the application is no window's activation.
    if (!now)
        return;
    QWidget* window = now->window();
    const qsizetype at = m_windows.indexOf(window);
    if (at < 0)
        return;
    m_windows.move(at, 0);
    emit windowActivated(window);
}

std::optional<FileError> AppDocumentWindows::newDocument()
{
    if (m_controller.newDocument())
        return std::nullopt;
    return FileError(FileError::Code::fileWriteUnknown, QStringLiteral("The document could not be created."));
}

void AppDocumentWindows::runOpenPanel()
{
    m_controller.showOpenDialog();
}

QList<QWidget*> AppDocumentWindows::windows() const
{
    QList<QWidget*> shown;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window)
            shown.append(window);
    }
    return shown;
}

std::optional<QUrl> AppDocumentWindows::currentDocumentURL() const
{
    const AppDocument* document = m_controller.documentOf(QApplication::activeWindow());
    if (!document || document->filePath().isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(document->filePath());
}

void AppDocumentWindows::closeAllForQuit(std::function<void(bool allClosed)> completion)
{
    m_controller.prepareToQuit(std::move(completion));
}

void AppDocumentWindows::closeAllWithoutQuestions()
{
    m_controller.saveEverythingNow();
}

} // namespace bw
