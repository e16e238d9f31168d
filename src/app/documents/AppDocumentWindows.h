#pragma once

#include "app/documents/DocumentWindows.h"

#include <QPointer>

namespace bw {

class AppDocumentController;

// The application's document windows as the delegate, the welcome window and Open Quickly see
// them, over the document controller. It learns of each window as it is made and keeps them in
// the order they were last active.
class AppDocumentWindows final : public DocumentWindows {
    Q_OBJECT

public:
    explicit AppDocumentWindows(AppDocumentController& controller, QObject* parent = nullptr);

    // A window the controller has just made.
    void adopt(QWidget* window);

    std::optional<FileError> newDocument() override;
    void runOpenPanel() override;
    QList<QWidget*> windows() const override;
    std::optional<QUrl> currentDocumentURL() const override;
    void closeAllForQuit(std::function<void(bool allClosed)> completion) override;
    void closeAllWithoutQuestions() override;

private:
    void focusMoved(QWidget* now);
    void handBackTheKeyboard();

    AppDocumentController& m_controller;
    // The most recently active first.
    QList<QPointer<QWidget>> m_windows;
};

} // namespace bw
