/*
 * Opens real document windows for tests and keeps them, their documents and their usage counts
 * together. The constructor points the standard defaults at a temporary folder before usage
 * counting starts; open() then builds a document and a window on it. Input that depends on focus
 * needs openShown() or focus(), since open() leaves the window hidden.
 */
#pragma once

#include "app/documents/AppDocument.h"
#include "app/toolbar/EditorToolbar.h"
#include "app/window/DocumentWindow.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/UserDefaults.h"
#include "styling/StylingStores.h"
#include "support/UsageTestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bw::test {

// Document windows with the real editor over fresh standard defaults, counting usage.
class WindowFixture {
public:
    WindowFixture()
    {
        UserDefaults::setStorageDirectory(m_defaults.path());
        usage.start();
    }
    ~WindowFixture()
    {
        // Windows refer to their documents, so they go first.
        windows.clear();
        documents.clear();
        // Moves the standard defaults off the temporary folder, which is deleted with m_defaults
        // right after this body.
        UserDefaults::setStorageDirectory(m_defaults.path() + QStringLiteral("/gone"));
    }

    DocumentWindow& open(const QString& text = QString(), bool screenplay = false, const QString& path = QString())
    {
        const ContentType type = screenplay ? ContentType::fountain : ContentType::markdown;
        // Held by pointer, so the references given to windows and callers survive when the vectors
        // grow.
        documents.push_back(
            std::make_unique<AppDocument>(MarkdownFile(MarkdownDocument(text, screenplay)), type, path));
        windows.push_back(std::make_unique<DocumentWindow>(
            *documents.back(), DocumentWindow::Services{stores.context(), usage, nullptr, timer, counter}));
        DocumentWindow& window = *windows.back();
        window.resize(800, 600);
        return window;
    }

    // Shown, active and with the editor focused, as the writer finds it.
    DocumentWindow& openShown(const QString& text = QString())
    {
        DocumentWindow& window = open(text);
        window.show();
        focus(window);
        return window;
    }

    static void focus(DocumentWindow& window)
    {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        window.editorView().textView().setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    qint64 counted(UsageFeature feature) const
    {
        // Looks up the day of the test clock, not of the real date; a feature not counted that day
        // gives 0.
        return usage.days().value(usage.dayKey(usageEnvironment.clock)).features.value(rawValue(feature));
    }

    // Matches the accessible name exactly and returns null when no button has it.
    static QToolButton* item(const EditorToolbar& toolbar, const QString& title)
    {
        for (QToolButton* button : toolbar.findChildren<QToolButton*>()) {
            if (button->accessibleName() == title)
                return button;
        }
        return nullptr;
    }

    UserDefaults& defaults() const { return UserDefaults::standard(); }

private:
    // Declared first and so destroyed last, after the members that may still use the folder.
    QTemporaryDir m_defaults;

public:
    // Must precede usage, whose initializer calls environment() on it.
    UsageTestEnvironment usageEnvironment;
    UsageData usage{usageEnvironment.environment()};
    StylingStores stores;
    // How the windows opened next count whole texts; none counts them on a worker.
    BackgroundStatistics::Counter counter;
    // The timer of the windows opened next; none leaves their Timer item out.
    WritingTimer* timer = nullptr;
    std::vector<std::unique_ptr<AppDocument>> documents;
    std::vector<std::unique_ptr<DocumentWindow>> windows;
};

} // namespace bw::test
