#include "app/documents/AppDocumentController.h"

#include "app/documents/AppDocument.h"
#include "app/documents/DocumentOpenDialog.h"
#include "app/documents/DocumentSaveDialog.h"
#include "app/documents/DocumentWriter.h"
#include "app/documents/EarlyReads.h"
#include "app/documents/FileErrorText.h"
#include "app/documents/NewDocument.h"
#include "app/documents/SaveTypes.h"
#include "app/startup/AlertText.h"
#include "app/startup/Questions.h"
#include "app/window/DocumentWindowFactory.h"
#include "app/window/WindowFrameMemory.h"
#include "document/files/MarkdownFileType.h"
#include "platform/StagingNames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace bw {

namespace {

// A change by another program is read once it has settled.
constexpr int externalChangeSettleMs = 100;

QString canonical(const QString& path)
{
    return DocumentReading::canonicalPath(path);
}

QString quoted(const AppDocument& document)
{
    return QStringLiteral("“%1”").arg(AlertText::shown(document.displayName()));
}

QString deletedMessage(const AppDocument& document)
{
    return QStringLiteral("The file of %1 was deleted by another application.").arg(quoted(document));
}

QString deletedAdvice()
{
    return QStringLiteral("Its text stays open here. Save it to keep it as a new file.");
}

// Where the document's own text failed to be written: its file, else its draft.
QString failureDetails(const AppDocument& document, const FileError& error)
{
    return document.hasFile() ? FileErrorText::notWritten(error, document.filePath())
                              : FileErrorText::draftNotWritten(error, document.draftPath());
}

// What a failed write met, without the file it was writing: the system's reason in the trailing
// parentheses, else the step that failed. Each attempt stages under a new random name.
QString failureCause(const FileError& error)
{
    const QString message = error.message();
    const qsizetype reason = message.lastIndexOf(QStringLiteral(" ("));
    if (message.endsWith(u')') && reason >= 0)
        return message.mid(reason + 2, message.size() - reason - 3);
    return message.section(QStringLiteral(": "), 0, 0);
}

WindowToken activeWindow()
{
    return WindowToken{QApplication::activeWindow()};
}

} // namespace

AppDocumentController::AppDocumentController(
    DocumentWindowFactory& windows, UserDefaults& defaults, Settings settings, QObject* parent)
    : QObject(parent)
    , m_windowFactory(windows)
    , m_defaults(defaults)
    , m_recents(defaults)
    , m_settings(std::move(settings))
{
    // What a killed run was writing when it ended is no draft.
    StagingNames::removeAbandoned(m_settings.draftsFolder);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &AppDocumentController::fileChangedOnDisk);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &AppDocumentController::fileChangedOnDisk);
}

AppDocumentController::~AppDocumentController()
{
    m_writers.waitForDone();
    for (Entry& entry : m_entries)
        delete entry.window;
    // Closed documents waiting for deletion too: their writers use the pool, which goes first.
    qDeleteAll(findChildren<AppDocument*>(Qt::FindDirectChildrenOnly));
}

QList<QUrl> AppDocumentController::recentDocumentURLs() const
{
    return m_recents.urls();
}

// Opening

void AppDocumentController::openDocument(const QUrl& url, OpenCompletion completion)
{
    try {
        const QString path = canonical(DocumentReading::localPath(url));
        if (Entry* open = entryForPath(path)) {
            showWindow(*open);
        } else {
            std::optional<DocumentReading::Opened> early = m_earlyReads ? m_earlyReads->take(path) : std::nullopt;
            DocumentReading::Opened opened = early ? std::move(*early) : DocumentReading::read(path, m_settings.sizeCap);
            addDocument(std::move(opened.file), opened.type, path, QString());
        }
        m_recents.noteNewRecentDocument(QUrl::fromLocalFile(path));
        completion(std::nullopt);
    } catch (const FileError& error) {
        completion(error);
    }
}

void AppDocumentController::openDocuments(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        openDocument(url, [this](const std::optional<FileError>& error) {
            if (error)
                presentError(*error);
        });
    }
}

void AppDocumentController::showOpenDialog()
{
    auto* dialog = new DocumentOpenDialog(QApplication::activeWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        QList<QUrl> urls;
        for (const QString& path : dialog->chosenPaths())
            urls.append(QUrl::fromLocalFile(path));
        openDocuments(urls);
    });
    dialog->open();
}

void AppDocumentController::presentError(const FileError& error)
{
    const QString message = error.message();
    const qsizetype lineEnd = message.indexOf(QLatin1Char('\n'));
    Questions::tell(lineEnd < 0 ? message : message.left(lineEnd), lineEnd < 0 ? QString() : message.mid(lineEnd + 1),
        activeWindow());
}

DocumentToken AppDocumentController::openUntitledDocument(const ContentType& type)
{
    if (!MarkdownFile::writableContentTypes().contains(type)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QStringLiteral("No document of the type “%1” can be made.").arg(type.identifier()));
    }
    if (type == MarkdownFileType::fountain())
        MarkdownFile::nextIsScreenplay = true;
    return DocumentToken{newDocument()};
}

AppDocument* AppDocumentController::newDocument()
{
    MarkdownFile file = NewDocument::build();
    const ContentType type = file.document.screenplay() ? MarkdownFileType::fountain() : MarkdownFileType::textBundle();
    return addDocument(std::move(file), type, QString(), QString());
}

void AppDocumentController::restoreDrafts()
{
    const QStringList paths = DraftDocuments::draftPaths(m_settings.draftsFolder);
    // All are read first: whether a draft was replaced depends on whether its replacement reads.
    std::vector<std::optional<DocumentReading::Opened>> drafts;
    QStringList readable;
    for (const QString& path : paths) {
        try {
            drafts.push_back(DocumentReading::read(path, m_settings.sizeCap));
            readable.append(path);
        } catch (const FileError& error) {
            // Left where it is: a draft that cannot be read now is still the writer's text.
            qWarning().noquote() << error.message();
            drafts.push_back(std::nullopt);
        }
    }
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString& path = paths[index];
        // A run killed before it removed a draft it had replaced left both: the newer holds the words.
        if (!DraftDocuments::replacementOf(path, readable).isEmpty())
            DraftDocuments::remove(path);
        else if (drafts[index])
            restoreDraft(std::move(drafts[index]->file), path);
    }
}

void AppDocumentController::restoreDraft(MarkdownFile file, const QString& draftPath)
{
    const QString original = DraftDocuments::originalPath(draftPath);
    if (!original.isEmpty() && !entryForPath(canonical(original))) {
        restoreDraftOfFile(std::move(file), draftPath, original);
        return;
    }
    const ContentType type = file.document.screenplay() ? MarkdownFileType::fountain() : MarkdownFileType::textBundle();
    addDocument(std::move(file), type, QString(), draftPath);
}

void AppDocumentController::restoreDraftOfFile(MarkdownFile file, const QString& draftPath, const QString& original)
{
    const ContentType type
        = DraftDocuments::originalType(draftPath).value_or(MarkdownFile::contentTypeForPath(original));
    // The file stays as it was; the document is edited against what it holds, or against nothing
    // when it is gone.
    QString onDisk;
    bool read = false;
    try {
        onDisk = MarkdownFile::read(original, type).document.text();
        read = true;
    } catch (const FileError&) {
    }
    AppDocument* document = addDocument(std::move(file), type, original, draftPath);
    document->noteSavedText(onDisk);
    if (read && DraftDocuments::originalChangedSince(draftPath, onDisk))
        document->noteChangedElsewhere();
    // The window opens with the mark, not a moment after.
    updateTitle(*entryOf(document));
}

// Documents and windows

AppDocument* AppDocumentController::addDocument(
    MarkdownFile file, const ContentType& type, const QString& path, const QString& draftPath)
{
    auto* document = new AppDocument(std::move(file), type, path, this);
    if (!document->hasFile())
        document->setUntitledName(nextUntitledName());
    if (!draftPath.isEmpty()) {
        document->setDraftPath(draftPath);
        document->setDraftText(document->text());
    }
    DraftDocuments::markIfBrandNew(*document);

    Entry entry;
    entry.document = document;
    entry.writer = new DocumentWriter(m_writers, document);
    entry.pause = new QTimer(document);
    entry.pause->setObjectName(autosavePauseTimerName);
    entry.pause->setSingleShot(true);
    entry.pause->setInterval(m_settings.autosavePause);
    entry.latest = new QTimer(document);
    entry.latest->setObjectName(autosaveLatestTimerName);
    entry.latest->setSingleShot(true);
    entry.latest->setInterval(m_settings.autosaveLatest);
    connect(entry.pause, &QTimer::timeout, document, [this, document] { autosaveOnTimer(*document, true); });
    connect(entry.latest, &QTimer::timeout, document, [this, document] { autosaveOnTimer(*document, false); });

    QWidget* window = m_windowFactory.makeWindow(*document);
    entry.window = window;
    window->setMinimumSize(minimumContentSize);
    const QRect placement = WindowFrameMemory::nextPlacement(m_defaults, windows());
    window->resize(placement.size());
    if (WindowFrameMemory::positionsWork())
        window->move(placement.topLeft());
    new WindowFrameMemory(*window, m_defaults, [this] { return windows(); });
    window->installEventFilter(this);

    m_entries.push_back(entry);
    Entry& added = m_entries.back();
    updateTitle(added);
    watch(added);
    connect(document, &AppDocument::documentChanged, this, [this, document] {
        if (Entry* changed = entryOf(document))
            scheduleAutosave(*changed);
    });
    const auto retitle = [this, document] {
        if (const Entry* changed = entryOf(document))
            updateTitle(*changed);
    };
    // The first change marks the window at once: the first-launch offer holds back for a writer
    // whose window shows a change. Changes within the delay after a mark wait for its end.
    auto* retitling = new QTimer(document);
    retitling->setObjectName(QStringLiteral("editedMark"));
    retitling->setSingleShot(true);
    retitling->setInterval(m_settings.editedMarkDelay);
    auto waiting = std::make_shared<bool>(false);
    const auto markNow = [retitle, retitling] {
        retitle();
        retitling->start();
    };
    connect(retitling, &QTimer::timeout, this, [markNow, waiting] {
        if (std::exchange(*waiting, false))
            markNow();
    });
    connect(document, &AppDocument::editedChanged, retitling, [markNow, retitling, waiting] {
        if (retitling->isActive())
            *waiting = true;
        else
            markNow();
    });
    connect(document, &AppDocument::nameChanged, this, retitle);
    // Edits undone back to the saved text leave nothing to hold against a change another program
    // made meanwhile, which the window then shows. After the edit that undid them has settled.
    connect(
        document, &AppDocument::editedChanged, this,
        [this, document](bool edited) {
            if (Entry* changed = edited ? nullptr : entryOf(document))
                takeChangeFromDisk(*changed);
        },
        Qt::QueuedConnection);
    showWindow(added);
    return document;
}

void AppDocumentController::showWindow(Entry& entry)
{
    entry.window->show();
    entry.window->raise();
    // An alert open over the application keeps the keyboard: the window it blocks would take the
    // writer's keys and drop them, and Return and Escape would no longer answer it.
    QWidget* alert = QApplication::activeModalWidget();
    QWidget* active = alert && alert != entry.window ? alert : entry.window.data();
    active->raise();
    active->activateWindow();
    // Once answered, the alert hands the keyboard to its own window: the document just opened
    // comes forward after that, not left behind it.
    if (auto* dialog = qobject_cast<QDialog*>(active)) {
        connect(
            dialog, &QDialog::finished, entry.window.data(),
            [window = entry.window.data()] {
                window->raise();
                window->activateWindow();
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
}

void AppDocumentController::updateTitle(const Entry& entry)
{
    if (!entry.window)
        return;
    const QString title = entry.document->displayName() + QStringLiteral("[*]");
    const bool edited = entry.document->isEdited();
    // Each mark set, even an unchanged one, retitles the window on the screen.
    if (entry.window->windowTitle() == title && entry.window->isWindowModified() == edited)
        return;
    entry.window->setWindowTitle(title);
    entry.window->setWindowModified(edited);
}

QString AppDocumentController::nextUntitledName() const
{
    QStringList used;
    for (const Entry& entry : m_entries) {
        if (!entry.document->hasFile())
            used << entry.document->displayName();
    }
    QString name = QStringLiteral("Untitled");
    for (int n = 2; used.contains(name); ++n)
        name = QStringLiteral("Untitled %1").arg(n);
    return name;
}

QList<QWidget*> AppDocumentController::windows() const
{
    QList<QWidget*> result;
    for (const Entry& entry : m_entries) {
        if (entry.window)
            result.append(entry.window);
    }
    return result;
}

QList<AppDocument*> AppDocumentController::documents() const
{
    QList<AppDocument*> result;
    for (const Entry& entry : m_entries)
        result.append(entry.document);
    return result;
}

QWidget* AppDocumentController::windowOf(const AppDocument& document) const
{
    const Entry* entry = entryOf(&document);
    return entry ? entry->window.data() : nullptr;
}

AppDocument* AppDocumentController::documentOf(const QObject* window) const
{
    for (const Entry& entry : m_entries) {
        if (window && entry.window == window)
            return entry.document;
    }
    return nullptr;
}

AppDocumentController::Entry* AppDocumentController::entryOf(const AppDocument* document)
{
    const auto found = std::find_if(
        m_entries.begin(), m_entries.end(), [document](const Entry& entry) { return entry.document == document; });
    return found == m_entries.end() ? nullptr : &*found;
}

const AppDocumentController::Entry* AppDocumentController::entryOf(const AppDocument* document) const
{
    return const_cast<AppDocumentController*>(this)->entryOf(document);
}

AppDocumentController::Entry* AppDocumentController::entryForPath(const QString& path)
{
    for (Entry& entry : m_entries) {
        if (entry.document->hasFile() && canonical(entry.document->filePath()) == path)
            return &entry;
    }
    return nullptr;
}

DocumentToken AppDocumentController::documentForWindow(WindowToken window) const
{
    return DocumentToken{documentOf(window.window)};
}

std::optional<DocumentController::WindowFrame> AppDocumentController::windowForDocument(const QUrl& url) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    const Entry* entry = const_cast<AppDocumentController*>(this)->entryForPath(canonical(url.toLocalFile()));
    if (!entry || !entry->window)
        return std::nullopt;
    return WindowFrame{WindowToken{entry->window}, WindowFrameMemory::frameOf(*entry->window)};
}

void AppDocumentController::setWindowFrame(WindowToken window, const QRect& frame)
{
    AppDocument* document = documentOf(window.window);
    if (!document)
        return;
    QWidget* widget = windowOf(*document);
    widget->resize(frame.size());
    if (WindowFrameMemory::positionsWork())
        widget->move(frame.topLeft());
}

// The one who closes so has put the words elsewhere (a bundle that replaces an untitled document):
// a draft kept would bring them back as a second, untitled copy at the next start.
void AppDocumentController::closeWithoutAsking(WindowToken window)
{
    AppDocument* document = documentOf(window.window);
    if (!document)
        return;
    if (Entry* entry = entryOf(document))
        deleteDraft(*entry);
    finishClose(*document);
}

bool AppDocumentController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        if (AppDocument* document = documentOf(watched)) {
            event->ignore();
            close(*document);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Saving

ContentType AppDocumentController::typeFor(const AppDocument& document, SaveOperation operation) const
{
    const QList<ContentType> types = SaveTypes::writableTypes(
        operation, document.fileType(), document.hasFile(), MarkdownFile::writableContentTypes());
    return types.contains(document.fileType()) ? document.fileType() : types.value(0, ContentType::textBundle);
}

void AppDocumentController::scheduleAutosave(Entry& entry)
{
    entry.pause->start();
    if (!entry.latest->isActive())
        entry.latest->start();
}

void AppDocumentController::autosaveOnTimer(AppDocument& document, bool writerPaused)
{
    Entry* entry = entryOf(&document);
    if (!entry)
        return;
    followFile(*entry, Telling::tellAfterTyping);
    // During a quit an alert would come up over the quit's question and bury it: what is held back
    // waits for the next pause, as an autosave failure does, and ends with the application.
    if (writerPaused && !m_quitting)
        tellHeldBack(*entry);
    // Alerts held back come after the writer's next pause, which the autosave's stopping of the
    // timers must not cancel.
    const auto holdBack = qScopeGuard([entry] {
        if (!entry->toldAfterTyping.isEmpty())
            entry->pause->start();
    });
    // A save under way settles the file first: read now, the file would still look changed by
    // another program when that save is the writer's answer to it.
    if (entry->writer->isWriting()) {
        entry->pause->start();
        return;
    }
    // A file changed by another program waits for the writer's next save, which asks.
    if (document.hasFile() && document.isEdited() && changedOnDisk(document)) {
        entry->pause->stop();
        entry->latest->stop();
        keepInDraft(*entry);
        return;
    }
    QPointer<AppDocument> guard(&document);
    autosaveEntry(*entry, [this, guard, writerPaused](const std::optional<FileError>& error) {
        autosaveEnded(guard, error, writerPaused);
    });
}

void AppDocumentController::autosaveEnded(
    const QPointer<AppDocument>& document, const std::optional<FileError>& error, bool writerPaused)
{
    Entry* done = document ? entryOf(document) : nullptr;
    if (!done)
        return;
    if (!error) {
        done->alertedAutosaveFailure.clear();
        return;
    }
    if (document->hasFile())
        keepInDraft(*done);
    // One alert per cause, not one every few seconds while it lasts.
    const QString cause = failureCause(*error);
    if (cause == done->alertedAutosaveFailure)
        return;
    // An alert takes the keyboard: while the writer types, it waits for the autosave after the
    // next pause, which meets the same failure, and so it does while a dialog is open, whose name
    // field would lose the keys to it. During a quit it would come up over the quit's question and
    // bury it; the quit asks about this document itself when it gets to it, and a cancelled quit
    // leaves the alert to the next pause.
    if (!writerPaused || done->pause->isActive() || m_quitting || QApplication::activeModalWidget()) {
        done->pause->start();
        return;
    }
    done->alertedAutosaveFailure = cause;
    presentSaveFailure(*document, *error);
}

void AppDocumentController::autosave(DocumentToken token, AutosaveCompletion completion)
{
    auto* document = qobject_cast<AppDocument*>(token.document);
    Entry* entry = entryOf(document);
    if (!entry) {
        completion(FileError(FileError::Code::fileWriteUnknown, QStringLiteral("The document is not open.")));
        return;
    }
    followFile(*entry, Telling::tell);
    if (document->hasFile() && document->isEdited() && changedOnDisk(*document)) {
        completion(FileError(FileError::Code::fileWriteUnknown,
            QStringLiteral("%1 was changed by another application.").arg(quoted(*document))));
        return;
    }
    // A failure is told, and the words kept, as a timed autosave's after the writer's pause: the
    // writer has just chosen a command, and the caller need not tell it.
    QPointer<AppDocument> guard(document);
    autosaveEntry(*entry, [this, guard, completion = std::move(completion)](const std::optional<FileError>& error) {
        autosaveEnded(guard, error, true);
        completion(error);
    });
}

void AppDocumentController::autosaveEntry(Entry& entry, WriteCompletion completion)
{
    entry.pause->stop();
    entry.latest->stop();
    if (!entry.document->hasFile())
        writeDraft(entry, std::move(completion));
    else if (!entry.document->isEdited())
        completion(std::nullopt);
    else
        writeInPlace(entry, SaveOperation::autosaveInPlace, std::move(completion));
}

// Words a titled document's file cannot take yet (it failed, or another program changed it) wait in
// a draft, which a crash leaves to the next start; the next write in place removes it.
void AppDocumentController::keepInDraft(Entry& entry)
{
    writeDraft(entry, [](const std::optional<FileError>& error) {
        if (error)
            qWarning().noquote() << error->message();
    });
}

void AppDocumentController::writeDraft(Entry& entry, WriteCompletion completion)
{
    AppDocument& document = *entry.document;
    if (document.text().isEmpty()) {
        deleteDraft(entry);
        completion(std::nullopt);
        return;
    }
    if (!document.draftPath().isEmpty() && document.text() == document.draftText()) {
        completion(std::nullopt);
        return;
    }
    const ContentType type = typeFor(document, SaveOperation::autosaveElsewhere);
    const QString path = draftPathFor(entry, type);
    // Known before the write ends, so that deleting the document also finds a draft in flight.
    moveDraftTo(entry, path);
    const QString text = document.text();
    QPointer<AppDocument> guard(&document);
    entry.writer->write({document.file(), path, type, true,
        [this, guard, path, text, completion](const auto& error) {
            // A draft removed while it was written (the file took the words) is not kept.
            if (guard && !error && guard->draftPath() == path) {
                guard->setDraftText(text);
                guard->keepMembersOf(path);
                if (guard->hasFile())
                    DraftDocuments::rememberOriginal(path, guard->filePath(), guard->fileType(), guard->savedText());
                if (Entry* done = entryOf(guard))
                    removeReplacedDrafts(*done);
            }
            completion(error);
        },
        leftOutReporter(document, Written::toDraft), FileWrapper::Access::ownerOnly});
}

void AppDocumentController::writeInPlace(Entry& entry, SaveOperation operation, WriteCompletion completion)
{
    AppDocument& document = *entry.document;
    const QString path = document.filePath();
    const ContentType type = typeFor(document, operation);
    const MarkdownDocument written = document.document();
    document.noteWriteStarted();
    QPointer<AppDocument> guard(&document);
    entry.writer->write({document.file(), path, type, true,
        [this, guard, path, type, written, completion](const auto& error) {
            if (guard && !error) {
                guard->noteWritten(path, type, written);
                if (Entry* done = entryOf(guard)) {
                    deleteDraft(*done);
                    watch(*done);
                }
            }
            completion(error);
        },
        leftOutReporter(document)});
}

void AppDocumentController::save(AppDocument& document, SaveCompletion completion)
{
    if (!completion)
        completion = [](bool) {};
    followFileThen(document, completion, [this, completion](AppDocument& followed) {
        if (followed.hasFile())
            saveInPlace(followed, completion);
        else
            saveAs(followed, completion);
    });
}

void AppDocumentController::saveInPlace(AppDocument& document, SaveCompletion completion)
{
    QPointer<AppDocument> guard(&document);
    const auto write = [this, guard, completion] {
        Entry* entry = guard ? entryOf(guard) : nullptr;
        if (!entry) {
            completion(false);
            return;
        }
        writeInPlace(*entry, SaveOperation::save, [this, guard, completion](const std::optional<FileError>& error) {
            if (error && guard) {
                // The autosave after it meets the same failure: told twice, the second alert
                // would stand unseen over the first and take the writer's next words.
                if (Entry* failed = entryOf(guard))
                    failed->alertedAutosaveFailure = failureCause(*error);
                presentSaveFailure(*guard, *error);
            }
            completion(!error);
        });
    };
    writeUnlessChangedElsewhere(document, write, completion);
}

void AppDocumentController::saveAs(AppDocument& document, SaveCompletion completion)
{
    showSaveDialog(document, SaveOperation::saveAs, std::move(completion));
}

void AppDocumentController::saveTo(AppDocument& document, SaveCompletion completion)
{
    showSaveDialog(document, SaveOperation::saveTo, std::move(completion));
}

void AppDocumentController::showSaveDialog(AppDocument& document, SaveOperation operation, SaveCompletion completion)
{
    if (!completion)
        completion = [](bool) {};
    followFileThen(document, completion,
        [this, operation, completion](AppDocument& followed) { openSaveDialog(followed, operation, completion); });
}

void AppDocumentController::openSaveDialog(AppDocument& document, SaveOperation operation, SaveCompletion completion)
{
    const QList<ContentType> types = SaveTypes::writableTypes(
        operation, document.fileType(), document.hasFile(), MarkdownFile::writableContentTypes());
    const QString folder = document.hasFile() ? QFileInfo(document.filePath()).path() : QDir::homePath();
    auto* dialog = new DocumentSaveDialog(types, folder, document.displayName(), windowOf(document));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AppDocument> guard(&document);
    connect(dialog, &QDialog::finished, this, [this, dialog, guard, operation, completion](int result) {
        if (guard)
            giveBackTheKeyboard(*guard);
        if (result != QDialog::Accepted || !guard) {
            completion(false);
            return;
        }
        saveToPath(*guard, dialog->chosenPath(), dialog->chosenType(), operation, completion);
    });
    dialog->open();
}

// The dialog closing right after its replace question, some window managers leave the keyboard
// with the question, which is gone: the writer's next keys would reach no window.
void AppDocumentController::giveBackTheKeyboard(const AppDocument& document) const
{
    if (QWidget* window = windowOf(document))
        window->activateWindow();
}

void AppDocumentController::saveToPath(AppDocument& document, const QString& chosen, const ContentType& type,
    SaveOperation operation, SaveCompletion completion)
{
    if (!completion)
        completion = [](bool) {};
    Entry* entry = entryOf(&document);
    if (!entry) {
        completion(false);
        return;
    }
    const QString path = QFileInfo(SaveTypes::withExtension(chosen, type)).absoluteFilePath();
    // Only the document's own file keeps what stands there; any other item the writer agreed to
    // replace is replaced whole, so none of an old bundle's members (nor its text) survive.
    const bool ownFile = document.hasFile() && canonical(path) == canonical(document.filePath());
    const bool becomesTheFile = operation != SaveOperation::saveTo;
    const MarkdownDocument written = document.document();
    if (becomesTheFile)
        document.noteWriteStarted();
    QPointer<AppDocument> guard(&document);
    entry->writer->write({document.file(), path, type, ownFile,
        [this, guard, path, type, written, becomesTheFile, completion](const std::optional<FileError>& error) {
            Entry* done = guard ? entryOf(guard) : nullptr;
            if (!done) {
                completion(false);
                return;
            }
            if (error) {
                presentSaveFailure(*guard, *error, path);
                completion(false);
                return;
            }
            if (becomesTheFile) {
                deleteDraft(*done);
                guard->noteWritten(path, type, written);
                watch(*done);
                // What was held back about the file it followed until now is no longer about its
                // file.
                done->toldAfterTyping.clear();
            }
            m_recents.noteNewRecentDocument(QUrl::fromLocalFile(path));
            completion(true);
        },
        leftOutReporter(document)});
}

std::function<void(const QStringList&)> AppDocumentController::leftOutReporter(AppDocument& document, Written written)
{
    QPointer<AppDocument> guard(&document);
    return [this, guard, written](const QStringList& paths) {
        if (guard)
            presentLeftOut(*guard, paths, written);
    };
}

void AppDocumentController::presentLeftOut(const AppDocument& document, const QStringList& paths, Written written)
{
    // A draft is no save of the document: the writer must not take its file for up to date.
    const QString text = written == Written::toDraft ? QStringLiteral("The text was kept in a draft until it is saved.")
                                                     : QStringLiteral("The text was saved.");
    Questions::tell(QStringLiteral("Some items of %1 could not be saved.").arg(quoted(document)),
        QStringLiteral("They could not be read and were left out: %1. ").arg(paths.join(QStringLiteral(", "))) + text,
        WindowToken{windowOf(document)});
}

bool AppDocumentController::followFile(Entry& entry, Telling telling)
{
    AppDocument& document = *entry.document;
    const QString before = document.filePath();
    const bool present = document.followFile();
    if (document.filePath() != before)
        watch(entry);
    if (!present) {
        // Its text is now in this run alone until a draft holds it.
        scheduleAutosave(entry);
        tell(entry, telling, deletedMessage(document), deletedAdvice());
    }
    return present;
}

void AppDocumentController::followFileThen(
    AppDocument& document, const std::function<void(bool)>& gone, const std::function<void(AppDocument&)>& next)
{
    Entry* entry = entryOf(&document);
    if (!entry) {
        next(document);
        return;
    }
    // A deletion found while the writer typed still waits for a pause: told now, before the step,
    // it is not told again after it.
    const bool heldBack = !std::exchange(entry->toldAfterTyping, {}).isEmpty();
    if (followFile(*entry, Telling::keepQuiet) && !heldBack) {
        next(document);
        return;
    }
    QPointer<AppDocument> guard(&document);
    Questions::ask(deletedMessage(document), deletedAdvice(), {QStringLiteral("OK")}, WindowToken{entry->window},
        [guard, gone, next](int) {
            if (guard)
                next(*guard);
            else
                gone(false);
        });
}

void AppDocumentController::tell(Entry& entry, Telling telling, const QString& message, const QString& informative)
{
    if (telling == Telling::keepQuiet)
        return;
    if (telling == Telling::tellAfterTyping && entry.pause->isActive()) {
        entry.toldAfterTyping.append({message, informative});
        return;
    }
    Questions::tell(message, informative, WindowToken{windowOf(*entry.document)});
}

void AppDocumentController::tellHeldBack(Entry& entry)
{
    for (const auto& [message, informative] : std::exchange(entry.toldAfterTyping, {}))
        tell(entry, Telling::tell, message, informative);
}

void AppDocumentController::presentSaveFailure(const AppDocument& document, const FileError& error, const QString& path)
{
    const QString details = path.isEmpty() ? failureDetails(document, error) : FileErrorText::notWritten(error, path);
    Questions::tell(QStringLiteral("The document %1 could not be saved.").arg(quoted(document)), details,
        WindowToken{windowOf(document)});
}

// Another program's changes

bool AppDocumentController::changedOnDisk(AppDocument& document)
{
    if (!document.hasFile())
        return false;
    if (document.changedElsewhere())
        return true;
    const AppDocument::DiskStamp now = document.currentDiskStamp();
    // A file gone in the moment since it was followed is written again rather than lost; another
    // kind of item in its place is a change, not a gap.
    if (now == document.diskStamp() || (now.size < 0 && now.folder == document.diskStamp().folder))
        return false;
    try {
        const QString onDisk = MarkdownFile::read(document.filePath(), document.fileType()).document.text();
        if (onDisk == document.savedText()) {
            document.noteDiskUnchanged();
            return false;
        }
    } catch (const FileError&) {
    }
    return true;
}

void AppDocumentController::resolveConflict(
    AppDocument& document, std::function<void(bool writeOurs, bool cancelled)> completion)
{
    QPointer<AppDocument> guard(&document);
    Questions::ask(QStringLiteral("%1 was changed by another application.").arg(quoted(document)),
        QStringLiteral("Keep this version and replace the file, or use the version on disk and drop the changes "
                       "made here."),
        {QStringLiteral("Keep Brellonwick's Version"), QStringLiteral("Use the Other Version"),
            QStringLiteral("Cancel")},
        WindowToken{windowOf(document)}, [this, guard, completion](int button) {
            if (!guard) {
                completion(false, true);
                return;
            }
            if (button == 0)
                completion(true, false);
            else if (button == 1)
                completion(false, !reload(*guard));
            else
                completion(false, true);
        });
}

void AppDocumentController::writeUnlessChangedElsewhere(
    AppDocument& document, const std::function<void()>& write, const std::function<void(bool)>& completion)
{
    if (!changedOnDisk(document)) {
        write();
        return;
    }
    resolveConflict(document, [write, completion](bool writeOurs, bool cancelled) {
        if (writeOurs)
            write();
        else
            completion(!cancelled);
    });
}

bool AppDocumentController::reload(AppDocument& document)
{
    try {
        document.noteReloaded(DocumentReading::read(document.filePath(), m_settings.sizeCap).file);
        if (Entry* entry = entryOf(&document)) {
            watch(*entry);
            // The words it kept were dropped for the file's.
            deleteDraft(*entry);
        }
        return true;
    } catch (const FileError& error) {
        presentError(error);
        return false;
    }
}

void AppDocumentController::watch(Entry& entry)
{
    unwatch(entry);
    const QString path = entry.document->filePath();
    if (path.isEmpty())
        return;
    QStringList paths{path};
    if (!QFileInfo::exists(path))
        paths = QStringList{QFileInfo(path).absolutePath()};
    else if (QFileInfo(path).isDir())
        paths << QDir(path).filePath(entry.document->textFileName());
    for (const QString& candidate : paths) {
        const bool watched = m_watcher.files().contains(candidate) || m_watcher.directories().contains(candidate);
        if (QFileInfo::exists(candidate) && (watched || m_watcher.addPath(candidate)))
            entry.watched << candidate;
    }
}

void AppDocumentController::unwatch(Entry& entry)
{
    for (const QString& path : std::exchange(entry.watched, {})) {
        const bool shared = std::any_of(
            m_entries.begin(), m_entries.end(), [&path](const Entry& other) { return other.watched.contains(path); });
        if (!shared)
            m_watcher.removePath(path);
    }
}

void AppDocumentController::fileChangedOnDisk(const QString& path)
{
    for (const Entry& entry : m_entries) {
        if (!entry.watched.contains(path))
            continue;
        QPointer<AppDocument> document(entry.document);
        QTimer::singleShot(externalChangeSettleMs, this, [this, document] {
            if (document)
                externalChange(*document);
        });
    }
}

void AppDocumentController::externalChange(AppDocument& document)
{
    Entry* entry = entryOf(&document);
    if (!entry)
        return;
    // Some programs save by deleting the file, or renaming it away, and writing the new one a
    // moment later, the longer on a slow or network disk: only the next autosave or save takes a
    // file gone from its path for deleted. One back by then is a change.
    if (entry->document->fileGone()) {
        watch(*entry);
        scheduleAutosave(*entry);
        return;
    }
    if (!followFile(*entry, Telling::tellAfterTyping))
        return;
    // A replaced file is a new one to watch; our own writes are noted when they end.
    watch(*entry);
    takeChangeFromDisk(*entry);
}

void AppDocumentController::takeChangeFromDisk(Entry& entry)
{
    AppDocument& document = *entry.document;
    if (document.isEdited() || entry.writer->isWriting() || !changedOnDisk(document))
        return;
    reload(document);
}

// Closing and quitting

void AppDocumentController::close(AppDocument& document, CloseCompletion completion)
{
    if (!completion)
        completion = [](bool) {};
    followFileThen(document, completion, [this, completion](AppDocument& followed) {
        if (followed.hasFile())
            closeTitled(followed, completion);
        else
            closeUntitled(followed, completion);
    });
}

void AppDocumentController::closeTitled(AppDocument& document, CloseCompletion completion)
{
    QPointer<AppDocument> guard(&document);
    saveForClosing(document, [this, guard, completion](bool mayClose) {
        Entry* entry = guard ? entryOf(guard) : nullptr;
        if (mayClose && entry) {
            // Saved, or closed anyway: either way its draft is no longer the writer's text.
            deleteDraft(*entry);
            finishClose(*guard);
        }
        completion(mayClose && guard);
    });
}

void AppDocumentController::saveForClosing(AppDocument& document, CloseCompletion completion)
{
    Entry* entry = entryOf(&document);
    if (!entry) {
        completion(false);
        return;
    }
    followFile(*entry, Telling::tell);
    if (document.hasFile() && !document.isEdited()) {
        // Its words are the file's: a draft left from a failed write would come back over it.
        deleteDraft(*entry);
        completion(true);
        return;
    }
    QPointer<AppDocument> guard(&document);
    const auto written = [this, guard, completion](const std::optional<FileError>& error) {
        if (!guard)
            completion(false);
        else if (error)
            askCloseAnyway(*guard, *error, completion);
        else
            completion(true);
    };
    if (!document.hasFile()) {
        writeDraft(*entry, written);
        return;
    }
    const auto write = [this, guard, written] {
        if (Entry* current = guard ? entryOf(guard) : nullptr)
            writeInPlace(*current, SaveOperation::autosaveInPlace, written);
    };
    writeUnlessChangedElsewhere(document, write, completion);
}

void AppDocumentController::askCloseAnyway(AppDocument& document, const FileError& error, CloseCompletion completion)
{
    Questions::ask(QStringLiteral("%1 could not be saved.").arg(quoted(document)), failureDetails(document, error),
        {QStringLiteral("Cancel"), QStringLiteral("Close Anyway")}, WindowToken{windowOf(document)},
        [completion](int button) { completion(button == 1); });
}

void AppDocumentController::closeUntitled(AppDocument& document, CloseCompletion completion)
{
    if (document.text().isEmpty()) {
        if (Entry* entry = entryOf(&document))
            deleteDraft(*entry);
        finishClose(document);
        completion(true);
        return;
    }
    QPointer<AppDocument> guard(&document);
    Questions::ask(QStringLiteral("Do you want to keep the new document %1?").arg(quoted(document)),
        QStringLiteral("You can save it, or delete it and the text it holds."),
        {QStringLiteral("Save…"), QStringLiteral("Delete"), QStringLiteral("Cancel")}, WindowToken{windowOf(document)},
        [this, guard, completion](int button) {
            Entry* entry = guard ? entryOf(guard) : nullptr;
            if (!entry || button == 2) {
                completion(false);
                return;
            }
            if (button == 1) {
                deleteDraft(*entry);
                finishClose(*guard);
                completion(true);
                return;
            }
            saveAs(*guard, [this, guard, completion](bool saved) {
                if (saved && guard)
                    finishClose(*guard);
                completion(saved && guard);
            });
        });
}

void AppDocumentController::prepareToQuit(std::function<void(bool mayQuit)> completion)
{
    // A second quit would ask its own copy of the question: cancelling one would leave the other
    // to quit anyway.
    if (m_quitting) {
        bringQuitForward();
        return;
    }
    m_quitting = true;
    std::vector<QPointer<AppDocument>> remaining;
    for (const Entry& entry : m_entries)
        remaining.emplace_back(entry.document);
    quitNext(std::move(remaining), [this, completion](bool mayQuit) {
        m_quitting = false;
        m_quitAt = nullptr;
        completion(mayQuit);
    });
}

void AppDocumentController::quitNext(
    std::vector<QPointer<AppDocument>> remaining, std::function<void(bool mayQuit)> completion)
{
    while (!remaining.empty() && !remaining.front())
        remaining.erase(remaining.begin());
    if (remaining.empty()) {
        completion(true);
        return;
    }
    AppDocument& document = *remaining.front();
    remaining.erase(remaining.begin());
    m_quitAt = &document;
    saveForClosing(document, [this, remaining, completion](bool mayGoOn) {
        if (mayGoOn)
            quitNext(remaining, completion);
        else
            completion(false);
    });
}

void AppDocumentController::bringQuitForward() const
{
    QWidget* window = m_quitAt ? windowOf(*m_quitAt) : nullptr;
    if (!window)
        return;
    window->raise();
    window->activateWindow();
    // The question is a window of its own over the document's window, and takes the keyboard.
    for (auto* question : window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        if (question->isVisible() && question->isModal()) {
            question->raise();
            question->activateWindow();
        }
    }
}

void AppDocumentController::saveEverythingNow()
{
    // Writes already under way finish first, so that none lands over what is written here.
    m_writers.waitForDone();
    for (Entry& entry : m_entries) {
        AppDocument& document = *entry.document;
        entry.pause->stop();
        entry.latest->stop();
        // Nobody is left to read an alert.
        followFile(entry, Telling::keepQuiet);
        if (document.hasFile() && (!document.isEdited() || writeInPlaceNow(document))) {
            deleteDraft(entry);
            continue;
        }
        writeDraftNow(entry);
    }
}

void AppDocumentController::writeDraftsNow()
{
    m_writers.waitForDone();
    for (Entry& entry : m_entries) {
        entry.pause->stop();
        entry.latest->stop();
        if (!entry.document->hasFile() || entry.document->isEdited())
            writeDraftNow(entry);
    }
}

bool AppDocumentController::writeInPlaceNow(AppDocument& document)
{
    if (changedOnDisk(document))
        return false;
    const QString path = document.filePath();
    const ContentType type = typeFor(document, SaveOperation::autosaveInPlace);
    QStringList leftOut;
    if (DocumentWriter::perform({document.file(), path, type, true, {}, {}}, &leftOut))
        return false;
    warnLeftOut(document, leftOut);
    document.noteWritten(path, type, document.document());
    return true;
}

QString AppDocumentController::draftPathFor(Entry& entry, const ContentType& type)
{
    const QString path = entry.document->draftPath();
    DraftDocuments::makeFolder(m_settings.draftsFolder);
    if (!path.isEmpty() && SaveTypes::withExtension(path, type) == path)
        return path;
    const QString newPath = DraftDocuments::newDraftPath(m_settings.draftsFolder, type);
    for (const QString& replaced : entry.replacedDrafts + QStringList{path}) {
        if (!replaced.isEmpty())
            DraftDocuments::rememberReplacement(replaced, newPath);
    }
    return newPath;
}

void AppDocumentController::moveDraftTo(Entry& entry, const QString& path)
{
    AppDocument& document = *entry.document;
    if (path == document.draftPath())
        return;
    if (!document.draftPath().isEmpty())
        entry.replacedDrafts << document.draftPath();
    document.setDraftPath(path);
    document.setDraftText(QString());
}

void AppDocumentController::removeReplacedDrafts(Entry& entry)
{
    for (const QString& path : std::exchange(entry.replacedDrafts, {}))
        DraftDocuments::remove(path);
}

void AppDocumentController::writeDraftNow(Entry& entry)
{
    AppDocument& document = *entry.document;
    if (document.text().isEmpty() || (!document.draftPath().isEmpty() && document.text() == document.draftText()))
        return;
    const ContentType type = typeFor(document, SaveOperation::autosaveElsewhere);
    const QString path = draftPathFor(entry, type);
    QStringList leftOut;
    if (!DocumentWriter::perform({document.file(), path, type, true, {}, {}, FileWrapper::Access::ownerOnly}, &leftOut)) {
        warnLeftOut(document, leftOut);
        document.keepMembersOf(path);
        moveDraftTo(entry, path);
        document.setDraftText(document.text());
        if (document.hasFile())
            DraftDocuments::rememberOriginal(path, document.filePath(), document.fileType(), document.savedText());
        removeReplacedDrafts(entry);
    }
}

void AppDocumentController::warnLeftOut(const AppDocument& document, const QStringList& paths)
{
    if (!paths.isEmpty())
        qWarning().noquote() << QStringLiteral("Left out of %1: %2")
                                    .arg(quoted(document), paths.join(QStringLiteral(", ")));
}

void AppDocumentController::deleteDraft(Entry& entry)
{
    AppDocument& document = *entry.document;
    if (document.draftPath().isEmpty())
        return;
    // A draft write in flight ends first, so that it cannot bring the draft back.
    if (entry.writer->isWriting())
        m_writers.waitForDone();
    DraftDocuments::remove(document.draftPath());
    removeReplacedDrafts(entry);
    document.setDraftPath(QString());
    document.setDraftText(QString());
}

void AppDocumentController::finishClose(AppDocument& document)
{
    const auto found = std::find_if(
        m_entries.begin(), m_entries.end(), [&document](const Entry& entry) { return entry.document == &document; });
    if (found == m_entries.end())
        return;
    unwatch(*found);
    found->pause->stop();
    found->latest->stop();
    if (QWidget* window = found->window) {
        // The window lives on until the event loop's next turn; what it tells the frame memory
        // and the controller ends now.
        qDeleteAll(window->findChildren<WindowFrameMemory*>());
        window->removeEventFilter(this);
        window->close();
        window->deleteLater();
    }
    m_entries.erase(found);
    // Later: a write's completion may be what is closing the document.
    document.deleteLater();
}

} // namespace bw
