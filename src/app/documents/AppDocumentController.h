#pragma once

#include "app/documents/DocumentSettings.h"
#include "app/documents/SaveOperation.h"
#include "document/files/RecentDocumentList.h"
#include "shell/DocumentController.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWidget;

namespace bw {

class AppDocument;
class DocumentWindowFactory;
class DocumentWriter;
class EarlyReads;
class UserDefaults;

// The application's document controller: one document per window; new, open, save, save as,
// save to, autosave, drafts, recent documents and the edited mark, with one file type offered
// per document. Nothing typed is lost and nothing is written over silently: writes are atomic
// and off the GUI thread, a failed write keeps the document edited and its old file intact, a
// file changed by another program is reloaded or asked about, and untitled documents live on as
// drafts until they are saved or deleted. Main thread only.
class AppDocumentController : public QObject, public DocumentController {
    Q_OBJECT

public:
    using Settings = DocumentSettings;
    using SaveCompletion = std::function<void(bool saved)>;
    using CloseCompletion = std::function<void(bool closed)>;

    static inline const QSize minimumContentSize{600, 300};
    // Each document's autosave timers, children of the document: one after the writer pauses, one
    // at the latest while typing goes on.
    static inline const QString autosavePauseTimerName = QStringLiteral("autosavePause");
    static inline const QString autosaveLatestTimerName = QStringLiteral("autosaveLatest");

    AppDocumentController(DocumentWindowFactory& windows, UserDefaults& defaults, Settings settings = {},
        QObject* parent = nullptr);
    // Closes every window without asking; drafts stay for the next launch.
    ~AppDocumentController() override;

    QList<QUrl> recentDocumentURLs() const override;
    // Opens a path or file: URL; an already open document (same file, links resolved) only comes
    // forward.
    void openDocument(const QUrl& url, OpenCompletion completion) override;
    // Opening a file takes its early reading from these, when they hold one for it.
    void takeReadingsFrom(EarlyReads* reads) { m_earlyReads = reads; }
    // The alert names what failed; a message's further lines say why.
    void presentError(const FileError& error) override;
    DocumentToken openUntitledDocument(const ContentType& type) override;
    DocumentToken documentForWindow(WindowToken window) const override;
    std::optional<WindowFrame> windowForDocument(const QUrl& url) const override;
    void setWindowFrame(WindowToken window, const QRect& frame) override;
    void closeWithoutAsking(WindowToken window) override;
    void autosave(DocumentToken document, AutosaveCompletion completion) override;

    // File > New: the next new document as the builder makes it.
    AppDocument* newDocument();
    // Opens each; every failure is presented on its own.
    void openDocuments(const QList<QUrl>& urls);
    void showOpenDialog();
    // Reopens the drafts an earlier run left as untitled windows.
    void restoreDrafts();

    // Save in place; an untitled document asks where.
    void save(AppDocument& document, SaveCompletion completion = {});
    void saveAs(AppDocument& document, SaveCompletion completion = {});
    void saveTo(AppDocument& document, SaveCompletion completion = {});
    // What the Save dialog does once a place is chosen. The type's extension is added when the
    // path lacks it; anything else standing at the path is replaced whole.
    void saveToPath(AppDocument& document, const QString& path, const ContentType& type, SaveOperation operation,
        SaveCompletion completion = {});

    // Saves a titled document and closes it; asks about an untitled one with text.
    void close(AppDocument& document, CloseCompletion completion = {});
    // Saves every edited document and the drafts; asks before dropping what could not be saved.
    // A quit already under way is not started again: the window it is at comes forward with its
    // question, and only the first quit's completion learns how it ended.
    void prepareToQuit(std::function<void(bool mayQuit)> completion);
    // At a session's end, before returning: every edit written, and a document whose own file
    // cannot take it written to the drafts folder instead, to reopen at the next launch.
    void saveEverythingNow();
    // When the display is gone and the process is ending: every edited document written to the
    // drafts folder at once, touching no window. A titled document's draft remembers its file.
    void writeDraftsNow();

    QList<AppDocument*> documents() const;
    QWidget* windowOf(const AppDocument& document) const;
    AppDocument* documentOf(const QObject* window) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        AppDocument* document = nullptr;
        QPointer<QWidget> window;
        DocumentWriter* writer = nullptr;
        QTimer* pause = nullptr;
        QTimer* latest = nullptr;
        QStringList watched;
        // The cause of autosave failure last shown, until an autosave succeeds.
        QString alertedAutosaveFailure;
        // Alerts about the file held back while the writer types or a quit asks: message and
        // informative text.
        QList<std::pair<QString, QString>> toldAfterTyping;
        // Drafts of another type the draft replaces: until it is written, they hold the words.
        QStringList replacedDrafts;
    };
    using WriteCompletion = std::function<void(const std::optional<FileError>& error)>;

    AppDocument* addDocument(MarkdownFile file, const ContentType& type, const QString& path, const QString& draftPath);
    // A draft reopens as the titled document it was left by, or as an untitled one.
    void restoreDraft(MarkdownFile file, const QString& draftPath);
    // A draft a titled document left reopens as that document, edited, its file untouched.
    void restoreDraftOfFile(MarkdownFile file, const QString& draftPath, const QString& original);
    void showWindow(Entry& entry);
    void updateTitle(const Entry& entry);
    QString nextUntitledName() const;
    QList<QWidget*> windows() const;
    Entry* entryOf(const AppDocument* document);
    const Entry* entryOf(const AppDocument* document) const;
    Entry* entryForPath(const QString& path);

    void scheduleAutosave(Entry& entry);
    // The pause timer runs it once the writer stops typing, the latest timer while typing goes on.
    void autosaveOnTimer(AppDocument& document, bool writerPaused);
    void autosaveEntry(Entry& entry, WriteCompletion completion);
    // A failed autosave keeps a titled document's words in a draft and is told once per cause,
    // after a pause in the typing.
    void autosaveEnded(const QPointer<AppDocument>& document, const std::optional<FileError>& error, bool writerPaused);
    void writeDraft(Entry& entry, WriteCompletion completion);
    void keepInDraft(Entry& entry);
    bool writeInPlaceNow(AppDocument& document);
    void writeDraftNow(Entry& entry);
    // Where the entry's draft of the type goes: its draft, or a new one in place of a draft of
    // another type, which the drafts it replaces name before it is written.
    QString draftPathFor(Entry& entry, const ContentType& type);
    // The draft path becomes the path; a draft of another type it replaces stays until
    // removeReplacedDrafts, once the new draft is written.
    void moveDraftTo(Entry& entry, const QString& path);
    void removeReplacedDrafts(Entry& entry);
    void writeInPlace(Entry& entry, SaveOperation operation, WriteCompletion completion);
    ContentType typeFor(const AppDocument& document, SaveOperation operation) const;
    void saveInPlace(AppDocument& document, SaveCompletion completion);
    void showSaveDialog(AppDocument& document, SaveOperation operation, SaveCompletion completion);
    void openSaveDialog(AppDocument& document, SaveOperation operation, SaveCompletion completion);
    void giveBackTheKeyboard(const AppDocument& document) const;
    // The path is where the text was to go; without one, the document's file or draft.
    void presentSaveFailure(const AppDocument& document, const FileError& error, const QString& path = QString());
    // Where a write put the text: the document's own file (or the one chosen), or a draft.
    enum class Written { toFile, toDraft };
    // Members of a bundle that could not be read were left out of a save.
    std::function<void(const QStringList&)> leftOutReporter(AppDocument& document, Written written = Written::toFile);
    void presentLeftOut(const AppDocument& document, const QStringList& paths, Written written);
    void warnLeftOut(const AppDocument& document, const QStringList& paths);
    // Catches up with another program's rename, move or deletion of the entry's file; answers
    // false when it was deleted, which the window is told unless nobody is left to read it.
    // What the writer did not ask for waits for a pause in the typing (tellAfterTyping): an alert
    // takes the keyboard, and the keys typed into it are lost.
    enum class Telling { tell, tellAfterTyping, keepQuiet };
    bool followFile(Entry& entry, Telling telling);
    // For a step the writer asked for: a deletion, found now or held back for a pause in the
    // typing, is told first and the step goes on once the alert is answered. A dialog opened at
    // once would stand over the alert and take its keys. A document closed meanwhile answers
    // `gone` with false.
    void followFileThen(
        AppDocument& document, const std::function<void(bool)>& gone, const std::function<void(AppDocument&)>& next);
    void tell(Entry& entry, Telling telling, const QString& message, const QString& informative);
    void tellHeldBack(Entry& entry);
    // Another program changed the file since it was last read or written.
    bool changedOnDisk(AppDocument& document);
    // Asks whose version wins; the completion learns whether to go on writing ours.
    void resolveConflict(AppDocument& document, std::function<void(bool writeOurs, bool cancelled)> completion);
    // Writes at once, or once the writer chose our version over another program's change; the
    // completion hears of the other choices (false only when cancelled).
    void writeUnlessChangedElsewhere(
        AppDocument& document, const std::function<void()>& write, const std::function<void(bool)>& completion);
    bool reload(AppDocument& document);
    void saveForClosing(AppDocument& document, CloseCompletion completion);
    void askCloseAnyway(AppDocument& document, const FileError& error, CloseCompletion completion);
    void closeUntitled(AppDocument& document, CloseCompletion completion);
    void closeTitled(AppDocument& document, CloseCompletion completion);
    void quitNext(std::vector<QPointer<AppDocument>> remaining, std::function<void(bool mayQuit)> completion);
    void bringQuitForward() const;
    void deleteDraft(Entry& entry);
    void finishClose(AppDocument& document);

    // Watches the entry's file, or the folder it was in while it is gone, to see it come back.
    void watch(Entry& entry);
    // Stops watching what no other entry watches: a folder may be watched for several files.
    void unwatch(Entry& entry);
    void fileChangedOnDisk(const QString& path);
    void externalChange(AppDocument& document);
    // An unedited document takes what another program wrote to its file.
    void takeChangeFromDisk(Entry& entry);

    DocumentWindowFactory& m_windowFactory;
    UserDefaults& m_defaults;
    RecentDocumentList m_recents;
    Settings m_settings;
    EarlyReads* m_earlyReads = nullptr;
    QThreadPool m_writers;
    QFileSystemWatcher m_watcher;
    std::vector<Entry> m_entries;
    // From the start of a quit until its completion, and the document it is saving or asking about.
    bool m_quitting = false;
    QPointer<AppDocument> m_quitAt;
};

} // namespace bw
