#pragma once

#include "platform/FileError.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

namespace bw {

// The application's document controller as the document model uses it: the recent-document list,
// opening a document in a window and the application's standard error presentation. The
// application shell installs the real one; tests install their own.
class DocumentController {
public:
    using OpenCompletion = std::function<void(const std::optional<FileError>& error)>;

    virtual ~DocumentController() = default;

    // Most recent first, as the controller keeps them, whether or not they still exist.
    virtual QList<QUrl> recentDocumentURLs() const = 0;
    // Opens the document and displays it; the completion runs on the main thread.
    virtual void openDocument(const QUrl& url, OpenCompletion completion) = 0;
    virtual void presentError(const FileError& error) = 0;

    // Null until one is installed.
    static DocumentController* shared();
    static void setShared(DocumentController* controller);
};

} // namespace bw
