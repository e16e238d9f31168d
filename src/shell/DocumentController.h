#pragma once

#include "platform/ContentType.h"
#include "platform/FileError.h"
#include "shell/DocumentToken.h"
#include "shell/WindowToken.h"

#include <QList>
#include <QRect>
#include <QUrl>

#include <functional>
#include <optional>

namespace bw {

// The application's document controller as the layers below the shell use it: the recent-document
// list, opening a document in a window, new untitled documents, the windows of documents, autosaving
// and the application's standard error presentation. Windows and documents cross as opaque tokens
// and frames, so nothing here needs a widget. The application shell installs the real one; tests
// install their own.
class DocumentController {
public:
    using OpenCompletion = std::function<void(const std::optional<FileError>& error)>;
    using AutosaveCompletion = std::function<void(const std::optional<FileError>& error)>;

    // A window with its frame: the frame's position and the size of its content.
    struct WindowFrame {
        WindowToken window;
        QRect frame;
    };

    virtual ~DocumentController() = default;

    // Most recent first, as the controller keeps them, whether or not they still exist.
    virtual QList<QUrl> recentDocumentURLs() const = 0;
    // Opens the document and displays it; the completion runs on the main thread.
    virtual void openDocument(const QUrl& url, OpenCompletion completion) = 0;
    virtual void presentError(const FileError& error) = 0;

    // Makes an untitled document of the type and shows it in a new window; throws FileError when
    // no document of that type can be made.
    virtual DocumentToken openUntitledDocument(const ContentType& type) = 0;
    // The document a window shows; no document for any other window.
    virtual DocumentToken documentForWindow(WindowToken window) const = 0;
    // The window of the open document at the URL, if it is open.
    virtual std::optional<WindowFrame> windowForDocument(const QUrl& url) const = 0;
    virtual void setWindowFrame(WindowToken window, const QRect& frame) = 0;
    // Closes the window and its document without asking or saving.
    virtual void closeWithoutAsking(WindowToken window) = 0;
    // Saves the document where autosaving puts it (its own file, or the drafts of an untitled one);
    // the completion runs on the main thread once the write has ended. A failed write is told to
    // the writer as a timed autosave's is; a file another program changed waits for the writer's
    // next save, which asks.
    virtual void autosave(DocumentToken document, AutosaveCompletion completion) = 0;

    // Null until one is installed.
    static DocumentController* shared();
    static void setShared(DocumentController* controller);
};

} // namespace bw
