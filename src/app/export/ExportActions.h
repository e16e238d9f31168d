#pragma once

#include "analytics/UsageFeature.h"
#include "app/export/ExportDestination.h"
#include "app/export/PaperView.h"
#include "export/ExportFiles.h"
#include "export/ExportStores.h"
#include "text/TextRange.h"

#include <QObject>
#include <QThreadPool>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QClipboard;
class QMenu;
class QPrinter;

namespace bw {

class AppDocument;
class DocumentController;
class DocumentWindow;
class FileError;
class UserDefaults;

// The export, copy and print commands of one document window, on its editor's text. Each asks
// for a destination on the window, writes through the export writers, counts its usage feature
// and shows what failed: nothing is lost or left half-written silently. The file exports run on a
// worker thread from a copy of the text taken when the command is chosen, so the window stays
// usable and the writer may go on typing; the Markdown and ZIP exports autosave the document first,
// and go on with the text as it is when that fails.
class ExportActions final : public QObject {
    Q_OBJECT

public:
    struct Services {
        // Autosaves before the Markdown and ZIP exports.
        DocumentController& documents;
        std::function<void(UsageFeature)> count;
        ExportStores stores;
        // Lays Markdown out for printing.
        PaperRenderer paper;
        UserDefaults& defaults;
        ExportDestination::Chooser chooseDestination = ExportDestination::ask;
        std::function<void(const QUrl&)> openUrl;
        // How long an export runs before the window shows that it is at work.
        std::chrono::milliseconds progressDelay{500};
    };

    // Where the hand-off sends the writer: a new, empty online document.
    static const QUrl newOnlineDocument;
    static const QString explainedKey;

    ExportActions(DocumentWindow& window, AppDocument& document, Services services);

    // The window's, if it has them.
    static ExportActions* of(QWidget* window);

    bool isScreenplay() const;
    // The file name without its last extension, else the window's title, else "Untitled".
    QString documentName() const;
    // Name.pdf beside the document; in the home folder for one never saved.
    QString proposedPdfPath() const;

    void exportAsMarkdown();
    void exportAsZip();
    void exportAsPlainText();
    void exportAsHTML();
    void exportAsWord();
    void exportToGoogleDocs();
    void copyAsPlainText();
    void copyAsHTML();
    void copyToGoogleDocs();
    void printDocument();
    void exportScreenplayAsPDF();

    // What the print dialog's printer gets once the writer accepts it.
    void printOn(QPrinter& printer);

    // The editor's context menu gains the copy items after its Copy item (at the end without
    // one), except for a screenplay.
    void addToContextMenu(QMenu& menu);

    // The selected ranges with something in them, joined by line feeds in selection order.
    static std::optional<QString> selectedMarkdown(const QString& text, const std::vector<TextRange>& ranges);
    // The pasteable HTML on the clipboard as HTML, as RTF when it converts, and as its source
    // for plain-text fields. Answers the linked files left out (see ExportSources).
    static QStringList putFormatted(
        const QString& text, const QUrl& document, ExportStores& stores, QClipboard& clipboard);
    // What putFormatted puts, made on any thread; only the clipboard's own thread puts it.
    struct Formatted {
        QString html;
        std::optional<QByteArray> rtf;
        QStringList left;
    };
    static Formatted formatted(const QString& text, const QUrl& document, ExportStores& stores);
    static void put(const Formatted& formatted, QClipboard& clipboard);

signals:
    // A file export has reported back from its worker.
    void exportFinished();

private:
    QString text() const;
    QUrl fileURL() const;
    // The document's TextBundle, whose media the Markdown and ZIP exports carry.
    std::optional<QString> sourceBundle() const;
    std::vector<TextRange> selectedRanges() const;
    // The selected Markdown; nothing, with the system's beep, when nothing is selected.
    std::optional<QString> selectionOrBeep() const;
    void ask(const ExportDestination& request, std::function<void(const QString&)> chosen);
    // Runs next once the document's autosave has ended, whether or not it wrote.
    void afterAutosave(std::function<void()> next);
    // The names in "assets" of the media pasted or inserted into the document's TextBundle since
    // it was opened; none for any other document, whose exports carry no media.
    QStringList pendingMedia() const;
    // Runs the work off the GUI thread and reports its result or error back on it; a busy
    // indication shows once the work has taken longer than the progress delay.
    template <typename T> void onWorker(std::function<T()> work, std::function<void(const T&)> report);
    QWidget* showProgress();
    // Tells the writer which media a Markdown or ZIP export left out, and those it could not take
    // because the document's autosave did not put them on disk.
    void reportNotCopied(const ExportFiles::NotCopied& left, const QStringList& unsaved);
    void reportNotArchived(const QStringList& left, const QStringList& unsaved);
    // Tells the writer which linked files an HTML or Word export or a copy did not read.
    void reportLeftOut(const QStringList& left);
    // Runs a write, showing its error.
    void guarded(const std::function<void()>& write);
    void sendToGoogleDocs(const QString& text, const QString& what);
    void handOff(const QString& text);
    void showError(const FileError& error);
    void say(const QString& message, const QString& informative);

    DocumentWindow& m_window;
    AppDocument& m_document;
    Services m_services;
    // Last, so that it goes first: closing the window waits for its exports, which read the
    // application's stores, instead of leaving them running past the stores' end.
    QThreadPool m_workers;
};

} // namespace bw
