/*
 * Runs the application's document controller, window factory and updater over a temporary folder,
 * so a test can open a file, type into its window and read back what a save wrote. A test calls
 * openFile first, types through the window or a writer from writerFor, and ends with save.
 * Construction follows the order of the members, and later ones are built from earlier ones, so
 * moving a declaration can hand out an object that does not exist yet.
 */
#pragma once

#include "WindowTestSupport.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/AppDocumentWindows.h"
#include "app/updates/Updater.h"
#include "app/window/MenuWindowFactory.h"
#include "support/TypingWriter.h"

#include <QFile>

namespace bw::test {

// The application's document controller and windows, with their menus, over files in a folder of
// their own: documents are opened and saved as the writer opens and saves them.
class TypingRig : public WindowFixture {
public:
    // The controller is built from the factory, so the factory can be given the controller and its
    // windows only here, once the members all exist.
    TypingRig() { m_factory.attach(controller, m_windows); }

    // Writes the text to a file of that name, opens it, and answers its window once shown and
    // active, with the focus wherever the window put it.
    DocumentWindow* openFile(const QString& name, const QString& text)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        // write() answers a count of bytes, so it is compared with the UTF-8 size; text.size()
        // would differ for text beyond ASCII.
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size()) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return nullptr;
        }
        // Flushes the text to disk before the controller reads it.
        file.close();
        std::optional<FileError> failure;
        controller.openDocument(
            QUrl::fromLocalFile(path), [&](const std::optional<FileError>& error) { failure = error; });
        const QList<AppDocument*> open = controller.documents();
        // The document just opened is taken to be the last in the list. back() needs a list that
        // is not empty, and the cast gives null for a window of another class.
        auto* window = open.isEmpty() ? nullptr : qobject_cast<DocumentWindow*>(controller.windowOf(*open.back()));
        if (failure || !window) {
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": "
                          << (failure ? failure->message().toStdString() : "no window");
            return nullptr;
        }
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // GoogleTest's ASSERT macros need a function that returns void, so a window that does not
        // become active is reported and still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 10000));
        QCoreApplication::sendPostedEvents();
        return window;
    }

    AppDocument& documentOf(const DocumentWindow& window) const { return *controller.documentOf(&window); }

    static TypingWriter writerFor(const DocumentWindow& window)
    {
        // The lambdas keep this plain pointer, so the writer must not be used after the window is
        // gone.
        MarkdownTextView* view = &window.editorView().textView();
        return TypingWriter({[view] { return view->text(); }, [view] { return view->selectedRange().location; },
            [view] { return view->isShowingCompletions(); }});
    }

    // File > Save, and the bytes it wrote.
    QByteArray save(const DocumentWindow& window)
    {
        AppDocument& document = documentOf(window);
        // Stays empty until the controller answers, which tells a save that never finished from
        // one that failed.
        std::optional<bool> saved;
        controller.save(document, [&](bool done) { saved = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved.has_value(); }, 10000));
        EXPECT_TRUE(saved.value_or(false)) << "saved " << document.filePath().toStdString();
        QFile file(document.filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    // Declared before the members that keep files in it, so it is destroyed after them.
    QTemporaryDir m_folder;
    UserDefaults m_updaterDefaults{m_folder.filePath(QStringLiteral("updates.json"))};
    Updater m_updater{Updater::Settings{.builtInFeed = {},
        .currentVersion = QStringLiteral("1.0"),
        .defaults = &m_updaterDefaults,
        .isOffline = {},
        .now = {},
        .present = {},
        .firstLook = std::chrono::milliseconds(0)}};
    MenuWindowFactory m_factory{DocumentWindow::Services{stores.context(), usage},
        ShellCommands{.newDocument = [] {},
            .newScreenplay = {},
            .openDocument = [] {},
            .openQuickly = [] {},
            .showSettings = [] {},
            .quit = [] {},
            .updater = &m_updater}};
    UserDefaults m_controllerDefaults{m_folder.filePath(QStringLiteral("settings.json"))};

    // Called while the controller is being initialised, so it may use only members declared above
    // the controller, such as m_folder.
    DocumentSettings settings() const
    {
        DocumentSettings settings;
        settings.draftsFolder = m_folder.filePath(QStringLiteral("Drafts"));
        // Only the writer's own saves write the files.
        settings.autosavePause = std::chrono::hours(1);
        settings.autosaveLatest = std::chrono::hours(1);
        return settings;
    }

public:
    // Public, yet placed among the private members, because it needs m_factory and
    // m_controllerDefaults before it and m_windows needs it in turn.
    AppDocumentController controller{m_factory, m_controllerDefaults, settings()};

private:
    AppDocumentWindows m_windows{controller};
};

} // namespace bw::test
