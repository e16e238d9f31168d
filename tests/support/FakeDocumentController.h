/*
 * Stands in for the shared document controller, recording opened URLs and presented errors and
 * giving neutral answers to the rest. A test fills recent and openError first, runs the code under
 * test, then reads opened and presented.
 */
#pragma once

#include "shell/DocumentController.h"

#include <QList>
#include <QUrl>

#include <optional>
#include <vector>

namespace bw::test {

// Records what was opened and presented; installed as the shared controller while it lives.
class FakeDocumentController : public DocumentController {
public:
    FakeDocumentController() { setShared(this); }
    ~FakeDocumentController() override { setShared(nullptr); }

    QList<QUrl> recent;
    // Set to make every open fail with it.
    std::optional<FileError> openError;

    QList<QUrl> opened;
    std::vector<FileError> presented;

    QList<QUrl> recentDocumentURLs() const override { return recent; }
    // The URL is recorded even when the open is set to fail. The completion runs before this
    // returns, so callers get their result in the same call.
    void openDocument(const QUrl& url, OpenCompletion completion) override
    {
        opened.append(url);
        completion(openError);
    }
    void presentError(const FileError& error) override { presented.push_back(error); }
    DocumentToken openUntitledDocument(const ContentType&) override { return {}; }
    DocumentToken documentForWindow(WindowToken) const override { return {}; }
    std::optional<WindowFrame> windowForDocument(const QUrl&) const override { return std::nullopt; }
    void setWindowFrame(WindowToken, const QRect&) override {}
    void closeWithoutAsking(WindowToken) override {}
    // Reports success at once, with nothing written.
    void autosave(DocumentToken, AutosaveCompletion completion) override { completion(std::nullopt); }
};

} // namespace bw::test
