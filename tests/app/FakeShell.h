#pragma once

#include "app/documents/DocumentWindows.h"
#include "support/FakeDocumentController.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <memory>
#include <vector>

namespace bw::test {

// The document controller and its windows without documents: every window is a plain widget
// carrying its URL, the most recently active first. Installed as the shared controller while it
// lives. Opening a file that does not exist fails as the real controller's does; an open that
// succeeds shows a window.
class FakeShell final : public DocumentWindows, public FakeDocumentController {
public:
    std::optional<FileError> newDocumentError;
    // Whether a quit's closing is abandoned (a save failed and the writer chose Cancel).
    bool writerCancelsQuit = false;
    std::optional<QUrl> current;

    int newDocuments = 0;
    int openPanels = 0;
    int closedWithoutQuestions = 0;

    void openDocument(const QUrl& url, OpenCompletion completion) override
    {
        if (!QFileInfo::exists(url.toLocalFile())) {
            completion(FileError(FileError::Code::fileReadNoSuchFile,
                QStringLiteral("The document “%1” could not be opened.").arg(url.fileName())));
            return;
        }
        FakeDocumentController::openDocument(
            url, [this, url, completion = std::move(completion)](const std::optional<FileError>& error) {
                if (!error)
                    openWindow(url);
                completion(error);
            });
    }

    std::optional<FileError> newDocument() override
    {
        if (newDocumentError)
            return newDocumentError;
        ++newDocuments;
        openWindow(QUrl());
        return std::nullopt;
    }
    void runOpenPanel() override { ++openPanels; }
    QList<QWidget*> windows() const override
    {
        QList<QWidget*> list;
        for (const auto& window : m_windows)
            list.append(window.get());
        return list;
    }
    std::optional<QUrl> currentDocumentURL() const override { return current; }
    void closeAllForQuit(std::function<void(bool)> completion) override
    {
        if (writerCancelsQuit) {
            // The first window closes before the failed save stops the quit.
            closeWindow(m_windows.back().get());
            completion(false);
            return;
        }
        closeAll();
        completion(true);
    }
    void closeAllWithoutQuestions() override
    {
        ++closedWithoutQuestions;
        closeAll();
    }

    // Makes an empty file at the path and adds it to the recent documents.
    QUrl addRecentFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        recent.append(QUrl::fromLocalFile(path));
        return recent.last();
    }

    QWidget* openWindow(const QUrl& url)
    {
        auto window = std::make_unique<QWidget>();
        window->setProperty("url", url);
        window->show();
        QWidget* shown = window.get();
        m_windows.insert(m_windows.begin(), std::move(window));
        emit windowActivated(shown);
        return shown;
    }
    void closeWindow(QWidget* window)
    {
        const auto found = std::find_if(
            m_windows.begin(), m_windows.end(), [window](const auto& owned) { return owned.get() == window; });
        std::unique_ptr<QWidget> closing = std::move(*found);
        m_windows.erase(found);
        closing->hide();
        emit windowClosed(closing.get());
    }
    void activate(QWidget* window)
    {
        const auto found = std::find_if(
            m_windows.begin(), m_windows.end(), [window](const auto& owned) { return owned.get() == window; });
        std::rotate(m_windows.begin(), found, found + 1);
        emit windowActivated(window);
    }

private:
    void closeAll()
    {
        while (!m_windows.empty())
            closeWindow(m_windows.front().get());
    }

    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace bw::test
