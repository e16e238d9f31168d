/*
 * Stands in for the application's document controller and alerts, so that code under test reaches
 * these objects through the shared instances. Each one installs itself when built and clears the
 * shared slot when destroyed, so a test keeps it alive for as long as the code may ask for it.
 * Calls are stored in public lists for the test to read, and results come from fields that the
 * test sets beforehand.
 */
#pragma once

#include "document/Alerts.h"
#include "document/DocumentController.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace bw::test {

// Records what was opened and presented; installed as the shared controller while it lives.
class FakeDocumentController final : public DocumentController {
public:
    FakeDocumentController() { setShared(this); }
    // Clears the slot instead of putting an earlier controller back, so two of these should not
    // overlap in one test.
    ~FakeDocumentController() override { setShared(nullptr); }

    QList<QUrl> recent;
    // Set to make every open fail with it.
    std::optional<FileError> openError;

    QList<QUrl> opened;
    std::vector<FileError> presented;

    QList<QUrl> recentDocumentURLs() const override { return recent; }
    void openDocument(const QUrl& url, OpenCompletion completion) override
    {
        opened.append(url);
        // The completion runs before openDocument returns, and the URL is already recorded by
        // then, also for an open that fails. An empty openError means success.
        completion(openError);
    }
    void presentError(const FileError& error) override { presented.push_back(error); }
    DocumentToken openUntitledDocument(const ContentType&) override { return {}; }
    DocumentToken documentForWindow(WindowToken) const override { return {}; }
    std::optional<WindowFrame> windowForDocument(const QUrl&) const override { return std::nullopt; }
    void setWindowFrame(WindowToken, const QRect&) override {}
    void closeWithoutAsking(WindowToken) override {}
    void autosave(DocumentToken, AutosaveCompletion completion) override { completion(std::nullopt); }
};

// Records alerts and keeps the question's completion for the test to answer.
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        QString message;
        QString informative;
        QStringList buttons;
        WindowToken window;
    };

    FakeAlerts() { setShared(this); }
    ~FakeAlerts() override { setShared(nullptr); }

    std::vector<Shown> said;
    std::vector<Shown> asked;
    // Holds the latest question's completion only: a second ask replaces it, though both stay in
    // asked. It is empty until the first ask, and calling it then throws std::bad_function_call.
    std::function<void(int)> answer;

    void say(const QString& message, const QString& informative, WindowToken window) override
    {
        said.push_back({message, informative, {}, window});
    }
    void ask(const QString& message, const QString& informative, const QStringList& buttons, WindowToken window,
        std::function<void(int)> completion) override
    {
        asked.push_back({message, informative, buttons, window});
        answer = std::move(completion);
    }
};

} // namespace bw::test
