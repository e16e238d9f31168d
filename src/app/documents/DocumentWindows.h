#pragma once

#include "platform/FileError.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace bw {

// The document controller's windows as start-up, the welcome window and Open Quickly use them.
// Opening files and presenting errors go through DocumentController; the application's document
// controller implements both, tests use fakes.
class DocumentWindows : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Opens a new, empty, untitled Markdown document in a window of its own.
    virtual std::optional<FileError> newDocument() = 0;
    // The standard open dialog.
    virtual void runOpenPanel() = 0;
    // The windows that show a document, the most recently active first.
    virtual QList<QWidget*> windows() const = 0;
    // The file of the active window's document, when it has one.
    virtual std::optional<QUrl> currentDocumentURL() const = 0;
    // Closes every document window for Quit: titled documents are saved, drafts kept, and the
    // writer is asked where a save fails. The completion learns whether all of them closed.
    virtual void closeAllForQuit(std::function<void(bool allClosed)> completion) = 0;
    // Closes every document window at once without asking (a signal, the session's end); a
    // document whose save fails is written to the drafts folder, so it reopens at next launch.
    virtual void closeAllWithoutQuestions() = 0;

signals:
    void windowActivated(QWidget* window);
    void windowClosed(QWidget* window);
};

} // namespace bw
