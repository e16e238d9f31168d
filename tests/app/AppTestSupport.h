#pragma once

#include "support/QtPrinting.h"

#include "app/documents/AppDocument.h"
#include "app/documents/AppDocumentController.h"
#include "app/window/DocumentWindowFactory.h"
#include "platform/UserDefaults.h"
#include "support/FakeAlerts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace bw::test {

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop until no process the owner started is running any more, so that what each
// one's end set off has happened too.
inline bool waitForToolsOf(const QObject& owner)
{
    QCoreApplication::processEvents();
    return waitUntil([&] {
        const QList<QProcess*> processes = owner.findChildren<QProcess*>();
        return std::none_of(processes.begin(), processes.end(),
            [](const QProcess* process) { return process->state() != QProcess::NotRunning; });
    });
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

inline QStringList membersOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Plain widgets standing in for the document window.
class FakeWindows final : public DocumentWindowFactory {
public:
    QWidget* makeWindow(AppDocument&) override { return new QWidget; }
};

// A controller over temporary folders: documents in docs(), drafts in drafts(), settings in a
// file of their own. Autosave timers stay out of the way unless a test shortens them.
class ControllerHarness {
    QTemporaryDir m_root;

public:
    ControllerHarness()
    {
        EXPECT_TRUE(m_root.isValid());
        settings.draftsFolder = m_root.filePath(QStringLiteral("Drafts"));
        settings.autosavePause = std::chrono::hours(1);
        settings.autosaveLatest = std::chrono::hours(1);
        QDir().mkpath(docs());
    }
    ~ControllerHarness() { controller.reset(); }

    AppDocumentController& start()
    {
        controller = std::make_unique<AppDocumentController>(windows, defaults, settings);
        return *controller;
    }

    QString docs(const QString& name = QString()) const
    {
        return name.isEmpty() ? m_root.filePath(QStringLiteral("docs"))
                              : m_root.filePath(QStringLiteral("docs/") + name);
    }
    QString drafts() const { return settings.draftsFolder; }
    QStringList draftFiles() const { return membersOf(drafts()); }

    AppDocument* open(const QString& path)
    {
        std::optional<FileError> failure;
        controller->openDocument(QUrl::fromLocalFile(path), [&](const auto& error) { failure = error; });
        EXPECT_FALSE(failure) << (failure ? failure->message().toStdString() : std::string());
        const QString wanted = QFileInfo(path).canonicalFilePath();
        for (AppDocument* document : controller->documents()) {
            if (QFileInfo(document->filePath()).canonicalFilePath() == wanted)
                return document;
        }
        return nullptr;
    }

    static void edit(AppDocument& document, const QString& text)
    {
        document.setDocument(MarkdownDocument(text, document.isScreenplay()));
    }

    // Waits for the controller's asynchronous answer.
    static bool finished(const std::function<void(std::function<void(bool)>)>& start)
    {
        std::optional<bool> result;
        start([&](bool value) { result = value; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    bool autosaved(AppDocument& document)
    {
        return finished([&](auto done) {
            controller->autosave(DocumentToken{&document}, [done](const auto& error) { done(!error); });
        });
    }

    // A new untitled document holding the text, autosaved into the drafts.
    AppDocument* newDraft(const QString& text)
    {
        AppDocument* document = controller->newDocument();
        edit(*document, text);
        EXPECT_TRUE(autosaved(*document));
        EXPECT_EQ(draftFiles().size(), 1);
        return document;
    }

    AppDocumentController::Settings settings;
    FakeAlerts alerts;
    FakeWindows windows;
    UserDefaults defaults{m_root.filePath(QStringLiteral("settings.json"))};
    std::unique_ptr<AppDocumentController> controller;
};

} // namespace bw::test
