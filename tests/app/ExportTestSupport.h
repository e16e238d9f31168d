/*
 * Runs document exports in tests with scripted answers where dialogs and the document controller
 * would stand. ExportFixture opens a window, attaches export actions to it and hands them the
 * autosaving controller, a destination chooser and a link recorder. A test sets the scripted
 * fields, calls openWith(), then passes the export to exported(), which runs the event loop until
 * the actions report their end. Messages and questions sent to the shared alerts meanwhile gather
 * in ExportAlerts, to be compared afterwards.
 */
#pragma once

#include "WindowTestSupport.h"
#include "app/AppTestSupport.h"
#include "app/export/CanvasPaperView.h"
#include "app/export/ExportActions.h"
#include "editor/coordinator/EditorController.h"
#include "rendering/LibavVideoStill.h"
#include "shell/Alerts.h"
#include "shell/DocumentController.h"

#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace bw::test {

// Autosaves that succeed, fail or wait for the test to finish them.
class AutosavingController final : public DocumentController {
public:
    enum class Autosave { succeeds, fails, waits };
    Autosave autosaves = Autosave::succeeds;
    int asked = 0;
    // Filled only in the waits case; the test calls it to end the autosave. A second waiting
    // autosave replaces the first completion.
    AutosaveCompletion pending;
    // Has no content: its address is the token documentForWindow() gives for whichever window is
    // asked about.
    QObject document;

    QList<QUrl> recentDocumentURLs() const override { return {}; }
    void openDocument(const QUrl&, OpenCompletion completion) override { completion(std::nullopt); }
    void presentError(const FileError&) override {}
    DocumentToken openUntitledDocument(const ContentType&) override { return {}; }
    // In a const method &document points to const, while the token takes a plain QObject*, hence
    // the cast.
    DocumentToken documentForWindow(WindowToken) const override { return {const_cast<QObject*>(&document)}; }
    std::optional<WindowFrame> windowForDocument(const QUrl&) const override { return std::nullopt; }
    void setWindowFrame(WindowToken, const QRect&) override {}
    void closeWithoutAsking(WindowToken) override {}
    void autosave(DocumentToken, AutosaveCompletion completion) override
    {
        // Counted before the outcome is chosen, so failed and waiting autosaves count too.
        ++asked;
        switch (autosaves) {
        // Succeeding and failing autosaves call back before autosave() returns; only waits leaves
        // the caller pending.
        case Autosave::succeeds:
            completion(std::nullopt);
            break;
        case Autosave::fails:
            completion(FileError(FileError::Code::fileWriteUnknown, QStringLiteral("The disk is full.")));
            break;
        case Autosave::waits:
            pending = std::move(completion);
            break;
        }
    }
};

// Records what was said and asked; questions and the explanation are answered with a scripted button
// and box.
class ExportAlerts final : public Alerts {
public:
    struct Said {
        QString message;
        QString informative;
    };
    std::vector<Said> said;
    std::vector<QString> asked;
    std::vector<QString> explained;
    int button = 0;
    bool suppress = false;

    // Keep one instance alive at a time: the destructor sets the shared alerts to null and does
    // not restore an earlier object.
    ExportAlerts() { setShared(this); }
    ~ExportAlerts() override { setShared(nullptr); }

    void say(const QString& message, const QString& informative, WindowToken) override
    {
        said.push_back({message, informative});
    }
    void ask(const QString& message, const QString&, const QStringList&, WindowToken,
        std::function<void(int)> completion) override
    {
        asked.push_back(message);
        completion(button);
    }
    // Keeps only the informative text, in explained rather than asked, so a test can tell this
    // explanation from a plain question.
    void askWithSuppression(const QString&, const QString& informative, const QStringList&, const QString&, WindowToken,
        std::function<void(int, bool)> completion) override
    {
        explained.push_back(informative);
        completion(button, suppress);
    }
};

// A window with the export actions over fakes: the destination chooser answers `destination`
// (nothing when empty) and records what it was asked.
class ExportFixture : public WindowFixture {
public:
    // Reads exportStores and progressDelay during this call, so set them beforehand. The chooser
    // looks at destination when it runs, so that may change between exports.
    DocumentWindow& openWith(const QString& text, bool screenplay = false, const QString& path = QString())
    {
        DocumentWindow& window = open(text, screenplay, path);
        window.editor().setScreenplay(screenplay);
        actions = new ExportActions(window, *documents.back(),
            ExportActions::Services{
                .documents = controller,
                .count = [this](UsageFeature feature) { usage.count(feature); },
                .stores = exportStores.value_or(ExportStores{stores.pictures, stores.media, stores.math, videos}),
                .paper = CanvasPaperView::renderer(stores.context(), videos),
                .defaults = defaults(),
                .chooseDestination =
                    [this](QWidget&, const ExportDestination& request, std::function<void(const QString&)> chosen) {
                        // Recorded before the answer, so a request shows up even when an empty
                        // destination means chosen is never called.
                        requests.push_back(request);
                        if (!destination.isEmpty())
                            chosen(destination);
                    },
                .openUrl = [this](const QUrl& url) { opened.append(url); },
                .progressDelay = progressDelay,
            });
        return window;
    }

    // Waits for a file export to report back.
    bool exported(const std::function<void()>& run)
    {
        bool finished = false;
        // Connected before run(), because an export may finish inside it and the signal would be
        // missed.
        const QMetaObject::Connection connection
            = QObject::connect(actions, &ExportActions::exportFinished, [&] { finished = true; });
        run();
        const bool done = waitUntil([&] { return finished; });
        // The lambda refers to the local finished, so the connection must end before this function
        // returns, also after a timeout.
        QObject::disconnect(connection);
        return done;
    }

    AutosavingController controller;
    ExportAlerts alerts;
    LibavVideoStill videos;
    // Null until openWith() has run and replaced by each further call, so exported() listens to
    // the window opened last.
    ExportActions* actions = nullptr;
    // Stores the next window's exports read instead of the window's own.
    std::optional<ExportStores> exportStores;
    std::chrono::milliseconds progressDelay{500};
    QString destination;
    std::vector<ExportDestination> requests;
    QList<QUrl> opened;
};

} // namespace bw::test
