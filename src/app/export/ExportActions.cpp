/*
 * Turns the text of one document window into files, clipboard data, print jobs or a new online
 * document. A file export takes its text and name on the main thread, asks for a path and, for the
 * slow formats, hands copies to onWorker(), which works on m_workers and reports back on the main
 * thread. Exports that copy a bundle's media wait for an autosave first, so that the media are on
 * disk. Printing and the screenplay PDF run directly on the main thread. File errors and lists of
 * items left out end in say(), which shows them over the window.
 */
#include "app/export/ExportActions.h"

#include "app/documents/AppDocument.h"
#include "app/export/DocumentPrinting.h"
#include "app/export/PrintSetup.h"
#include "app/window/DocumentWindow.h"
#include "document/files/BundleAssets.h"
#include "editor/coordinator/EditorController.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "export/DocumentExport.h"
#include "export/ExportAssets.h"
#include "export/ExportFiles.h"
#include "export/ExportWriting.h"
#include "export/RichText.h"
#include "export/screenplay/ScreenplayPdf.h"
#include "export/screenplay/ScreenplayPrinting.h"
#include "export/word/WordExport.h"
#include "platform/FileError.h"
#include "platform/UserDefaults.h"
#include "shell/Alerts.h"
#include "shell/DocumentController.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <variant>

namespace bw {
namespace {

// What a worker brings back: its value, or the FileError it threw, which so crosses to the main
// thread as an ordinary value.
template <typename T> using Outcome = std::variant<T, FileError>;

// Ends the sentence its caller began: "a.png" and "b.png" become "a.png, b.png." with the full
// stop.
QString listed(const QStringList& names)
{
    return names.join(QStringLiteral(", ")) + u'.';
}

// What the Markdown and ZIP exports left behind, and the document's media that a failed autosave
// did not put on disk.
struct MarkdownLeft {
    ExportFiles::NotCopied notCopied;
    QStringList unsaved;
};

struct ArchiveLeft {
    QStringList notArchived;
    QStringList unsaved;
};

// The pending media missing from the bundle's assets folder: the export copies the folder, so
// these are not in it.
QStringList notOnDisk(const QStringList& pending, const std::optional<QString>& bundle)
{
    QStringList missing;
    if (!bundle)
        return missing;
    const QDir assets(QDir(*bundle).filePath(QStringLiteral("assets")));
    // The names were gathered before the autosave and are looked up after it, so those it wrote
    // drop out and only the ones still absent are reported.
    for (const QString& name : pending) {
        if (!ExportWriting::occupied(assets.filePath(name)))
            missing.append(name);
    }
    return missing;
}

QString notSavedYet(const QStringList& names)
{
    return QStringLiteral("These were added since the document was last saved, so they are not on disk yet: ")
        + listed(names);
}

// The menu owns the item but does not show it yet: being its child is not being among its actions,
// and addToContextMenu() inserts it where it belongs.
QAction* copyItem(QMenu& menu, const QString& title, ExportActions& actions, void (ExportActions::*run)())
{
    auto* item = new QAction(title, &menu);
    QObject::connect(item, &QAction::triggered, &actions, run);
    return item;
}

// Found by the standard shortcut or, for an item without one, by its text less the mnemonic mark:
// "&Copy" counts as "Copy", "Copy Link" does not.
bool isCopyItem(const QAction* action)
{
    return !action->isSeparator()
        && (action->shortcut() == QKeySequence(QKeySequence::Copy)
            || QString(action->text()).remove(u'&') == QStringLiteral("Copy"));
}

} // namespace

const QUrl ExportActions::newOnlineDocument(QStringLiteral("https://docs.google.com/document/create"));
// Set once the writer asks not to see the Google Docs explanation again; sendToGoogleDocs() then
// goes straight to the copy.
const QString ExportActions::explainedKey = QStringLiteral("googleDocsExplained");

ExportActions::ExportActions(DocumentWindow& window, AppDocument& document, Services services)
    : QObject(&window)
    , m_window(window)
    , m_document(document)
    , m_services(std::move(services))
{
}

ExportActions* ExportActions::of(QWidget* window)
{
    // The constructor makes the window this object's parent, so it is among the direct children;
    // deeper ones are not searched. A null window gives null.
    return window ? window->findChild<ExportActions*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ExportActions::isScreenplay() const
{
    return m_window.editor().isScreenplay();
}

QString ExportActions::documentName() const
{
    // Only the last extension goes: "Notes.v2.md" gives "Notes.v2".
    if (m_document.hasFile())
        return QFileInfo(m_document.filePath()).completeBaseName();
    // Qt keeps "[*]" in a window title as the place of its modified mark; it must not end up in a
    // file name.
    const QString title = QString(m_window.windowTitle()).remove(QStringLiteral("[*]"));
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

QString ExportActions::proposedPdfPath() const
{
    // The PDF is proposed beside the document, or in the home folder for one that has no file yet.
    const QString folder = m_document.hasFile() ? QFileInfo(m_document.filePath()).absolutePath() : QDir::homePath();
    return QDir(folder).filePath(documentName() + QStringLiteral(".pdf"));
}

QString ExportActions::text() const
{
    return m_window.editorView().textView().text();
}

QUrl ExportActions::fileURL() const
{
    return m_document.fileURL();
}

std::optional<QString> ExportActions::sourceBundle() const
{
    // The extension counts in any letter case. Without a bundle the exports get no folder to take
    // media from, and pendingMedia() stays empty.
    if (QFileInfo(m_document.filePath()).suffix().toLower() == QStringLiteral("textbundle"))
        return m_document.filePath();
    return std::nullopt;
}

std::vector<TextRange> ExportActions::selectedRanges() const
{
    // The editor has one selection.
    return {m_window.editorView().textView().selectedRange()};
}

void ExportActions::ask(const ExportDestination& request, std::function<void(const QString&)> chosen)
{
    m_services.chooseDestination(m_window, request, std::move(chosen));
}

void ExportActions::exportAsMarkdown()
{
    m_services.count(UsageFeature::exportMarkdown);
    // Text, bundle and pending names are taken before the destination is asked for, and the
    // lambdas hold copies: what is typed while the writer chooses a path does not change the
    // export.
    const QString text = this->text();
    const std::optional<QString> source = sourceBundle();
    const QStringList pending = pendingMedia();
    ask({QStringLiteral("Markdown (*.md)"), QStringLiteral("md"), documentName() + QStringLiteral(".md")},
        [this, text, source, pending](const QString& path) {
            afterAutosave([this, text, source, pending, path] {
                // The work captures values and not this object, because it runs off the main
                // thread; the report may use the window, because it runs back on it.
                onWorker<MarkdownLeft>(
                    [text, source, pending, path] {
                        return MarkdownLeft{
                            ExportFiles::exportMarkdown(text, source, path), notOnDisk(pending, source)};
                    },
                    [this](const MarkdownLeft& left) { reportNotCopied(left.notCopied, left.unsaved); });
            });
        });
}

void ExportActions::exportAsZip()
{
    const QString text = this->text();
    const QString name = documentName();
    const std::optional<QString> source = sourceBundle();
    const QStringList pending = pendingMedia();
    ask({QStringLiteral("ZIP Archive (*.zip)"), QStringLiteral("zip"), name + QStringLiteral(".zip")},
        [this, text, name, source, pending](const QString& path) {
            // The archive takes its media from the bundle folder, as the Markdown export does, so
            // the same autosave comes first.
            afterAutosave([this, text, name, source, pending, path] {
                onWorker<ArchiveLeft>(
                    [text, source, name, pending, path] {
                        return ArchiveLeft{ExportFiles::writeZip(text, source, name, path), notOnDisk(pending, source)};
                    },
                    [this](const ArchiveLeft& left) { reportNotArchived(left.notArchived, left.unsaved); });
            });
        });
}

void ExportActions::exportAsPlainText()
{
    m_services.count(UsageFeature::exportPlainText);
    const QString text = this->text();
    const QUrl document = fileURL();
    ask({QStringLiteral("Plain Text (*.txt)"), QStringLiteral("txt"), documentName() + QStringLiteral(".txt")},
        [this, text, document](const QString& path) {
            // Nothing is copied from a bundle here, so no autosave is awaited.
            onWorker<std::monostate>(
                [text, document, path] {
                    ExportWriting::writeAtomically(path, DocumentExport::plainText(text, document).toUtf8());
                    // Fills the value that onWorker() needs where there is nothing to report.
                    return std::monostate();
                },
                [](const std::monostate&) {});
        });
}

void ExportActions::exportAsHTML()
{
    m_services.count(UsageFeature::exportHTML);
    const QString text = this->text();
    const QUrl document = fileURL();
    const QString name = documentName();
    ask({QStringLiteral("HTML (*.html)"), QStringLiteral("html"), name + QStringLiteral(".html")},
        [this, text, document, name](const QString& path) {
            // The stores are captured as a copy, so the worker does not reach into m_services from
            // its own thread.
            onWorker<QStringList>(
                [text, document, name, path, stores = m_services.stores]() mutable {
                    ExportAssets assets(path);
                    QStringList left;
                    const QString body
                        = DocumentExport::html(text, document, ExportTarget::html, &assets, stores, &left);
                    // Saved through the same assets object that html() was given while rendering,
                    // so this has to come after the body is made.
                    assets.save(DocumentExport::htmlPage(name, body).toUtf8(), path);
                    return left;
                },
                [this](const QStringList& left) { reportLeftOut(left); });
        });
}

void ExportActions::exportAsWord()
{
    m_services.count(UsageFeature::exportWord);
    const QString text = this->text();
    const QUrl document = fileURL();
    ask({QStringLiteral("Word Document (*.docx)"), QStringLiteral("docx"), documentName() + QStringLiteral(".docx")},
        [this, text, document](const QString& path) {
            onWorker<QStringList>(
                [text, document, path, stores = m_services.stores]() mutable {
                    ExportAssets assets(path);
                    QStringList left;
                    // The document is built as an argument, so docx() has finished with the assets
                    // and the list before save() starts.
                    assets.save(WordExport::docx(stores, text, document, &assets, &left), path);
                    return left;
                },
                [this](const QStringList& left) { reportLeftOut(left); });
        });
}

void ExportActions::exportScreenplayAsPDF()
{
    m_services.count(UsageFeature::screenplayPDF);
    const QString text = this->text();
    const QString name = documentName();
    ask({QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"), name + QStringLiteral(".pdf")},
        [this, text, name](const QString& path) {
            // Capturing by reference works because guarded() calls the function before it returns.
            // With no worker there is no progress window either.
            guarded([&] { ScreenplayPdf::write(text, name, PrintSetup::shared().pageLayout().pageSize(), path); });
        });
}

void ExportActions::afterAutosave(std::function<void()> next)
{
    // A window for which the controller knows no document ends the export here, and the next step
    // is dropped.
    const DocumentToken document = m_services.documents.documentForWindow(WindowToken{&m_window});
    if (!document)
        return;
    // The autosave can end after the window is gone. The pointer is then null and the next step,
    // which uses this object, does not run.
    QPointer<ExportActions> guard(this);
    // The export is how the words get out when the document's own disk is full or its file was
    // changed elsewhere, so a failed autosave does not stop it: the controller tells of that
    // failure, and the media it left unsaved are reported with the export.
    m_services.documents.autosave(document, [guard, next = std::move(next)](const std::optional<FileError>&) {
        if (guard)
            next();
    });
}

// Runs the work on m_workers and, back on the main thread, shows its FileError or passes its value
// to the report. The watcher carries the result between the threads, and a progress window appears
// only when the work outlasts the delay. The work must hold all it needs by value, since it may go
// on while the writer edits.
template <typename T>
void ExportActions::onWorker(std::function<T()> work, std::function<void(const T&)> report)
{
    auto* watcher = new QFutureWatcher<Outcome<T>>(this);
    auto* progressDelay = new QTimer(watcher);
    progressDelay->setSingleShot(true);
    progressDelay->setInterval(m_services.progressDelay);
    // Both lambdas below share this one slot: the timer's fills it and the watcher's deletes what
    // is in it. It stays null when the work ends within the delay, and deleting null does nothing.
    auto progress = std::make_shared<QPointer<QWidget>>();
    connect(progressDelay, &QTimer::timeout, this, [this, progress] { *progress = showProgress(); });
    // Connected before the future is set, so that the signal of quick work is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, progressDelay, progress, report = std::move(report)] {
            // Stopped first: a timeout still to come would open a progress window that nothing
            // closes.
            progressDelay->stop();
            delete progress->data();
            const Outcome<T> outcome = watcher->result();
            // Deleted later because this runs inside the watcher's own signal. The timer is its
            // child and goes with it.
            watcher->deleteLater();
            if (const auto* error = std::get_if<FileError>(&outcome))
                showError(*error);
            else
                report(std::get<T>(outcome));
            // Sent after a failure as after a success, once either has been told.
            emit exportFinished();
        });
    watcher->setFuture(QtConcurrent::run(&m_workers, [work = std::move(work)]() -> Outcome<T> {
        // Only a FileError becomes a value here.
        try {
            return work();
        } catch (const FileError& error) {
            return error;
        }
    }));
    // Started after the work, yet the work cannot end first: the watcher's signal waits for the
    // event loop, which runs again only after this returns.
    progressDelay->start();
}

// The range from 0 to 0 shows a busy bar, since the work reports no steps.
QWidget* ExportActions::showProgress()
{
    // Without a cancel button and not modal: the export goes on by itself, and the window stays
    // usable meanwhile.
    auto* progress
        = new QProgressDialog(QStringLiteral("Exporting “%1”…").arg(documentName()), QString(), 0, 0, &m_window);
    progress->setObjectName(QStringLiteral("exportProgress"));
    progress->setWindowModality(Qt::NonModal);
    // The writer may close the window early, which deletes it; the QPointer in onWorker() then
    // turns null, and nothing is deleted twice.
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
    return progress;
}

QStringList ExportActions::pendingMedia() const
{
    QStringList names;
    // Names matter only for a bundle, whose assets folder notOnDisk() can search for them.
    if (sourceBundle()) {
        for (const auto& [name, bytes] : m_document.assets()->added())
            names.append(name);
    }
    return names;
}

void ExportActions::reportNotCopied(const ExportFiles::NotCopied& left, const QStringList& unsaved)
{
    // The reasons share one alert, a line for each that applies; when none does, no alert appears.
    QStringList reasons;
    if (!left.clashes.isEmpty())
        reasons.append(QStringLiteral("The assets folder beside the exported file already has images with these names, "
                                      "so they were left alone: ")
            + listed(left.clashes));
    if (!left.failed.isEmpty())
        reasons.append(QStringLiteral("These could not be copied: ") + listed(left.failed));
    if (!unsaved.isEmpty())
        reasons.append(notSavedYet(unsaved));
    if (!reasons.isEmpty())
        say(QStringLiteral("Some images were not copied"), reasons.join(u'\n'));
}

void ExportActions::reportNotArchived(const QStringList& left, const QStringList& unsaved)
{
    QStringList reasons;
    if (!left.isEmpty())
        reasons.append(QStringLiteral("These could not be read or are not ordinary files: ") + listed(left));
    if (!unsaved.isEmpty())
        reasons.append(notSavedYet(unsaved));
    if (!reasons.isEmpty())
        say(QStringLiteral("Some images were not archived"), reasons.join(u'\n'));
}

void ExportActions::reportLeftOut(const QStringList& left)
{
    // An empty list says nothing, so callers pass theirs on without testing it.
    if (!left.isEmpty())
        say(QStringLiteral("Some linked files were left out"),
            QStringLiteral("These are not ordinary files inside the document's folder: ") + listed(left));
}

// The main-thread counterpart of onWorker() for a write that is done at once: a FileError is shown
// the same way, and no other exception is caught.
void ExportActions::guarded(const std::function<void()>& write)
{
    try {
        write();
    } catch (const FileError& error) {
        showError(error);
    }
}

void ExportActions::showError(const FileError& error)
{
    const QString message = error.message();
    // The first line is the alert's headline and the rest its details: in "Disk full\nFree some
    // space" the break is at 9, so the headline is "Disk full" and the details start at 10. A
    // message of one line has no details.
    const qsizetype lineEnd = message.indexOf(u'\n');
    say(lineEnd < 0 ? message : message.left(lineEnd), lineEnd < 0 ? QString() : message.mid(lineEnd + 1));
}

void ExportActions::say(const QString& message, const QString& informative)
{
    // Without shared alerts the message is dropped.
    if (Alerts* alerts = Alerts::shared())
        alerts->say(message, informative, WindowToken{&m_window});
}

std::optional<QString> ExportActions::selectedMarkdown(const QString& text, const std::vector<TextRange>& ranges)
{
    QStringList pieces;
    for (const TextRange& range : ranges) {
        // Empty ranges are skipped, so a bare caret gives no value instead of an empty string. In
        // "one two" the ranges at 0 and 4, each 3 long, give "one" and "two" on separate lines.
        if (range.length > 0)
            pieces.append(text.mid(range.location, range.length));
    }
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.join(u'\n');
}

std::optional<QString> ExportActions::selectionOrBeep() const
{
    std::optional<QString> selection = selectedMarkdown(text(), selectedRanges());
    if (!selection)
        QApplication::beep();
    return selection;
}

void ExportActions::copyAsPlainText()
{
    const std::optional<QString> selection = selectionOrBeep();
    if (!selection)
        return;
    // Counted only now, so that a command that merely beeped is not counted as a use.
    m_services.count(UsageFeature::copyPlainText);
    auto* data = new QMimeData;
    data->setText(DocumentExport::plainText(*selection, fileURL()));
    // The clipboard takes ownership of the data, which is why it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void ExportActions::copyAsHTML()
{
    const std::optional<QString> selection = selectionOrBeep();
    if (!selection)
        return;
    m_services.count(UsageFeature::copyHTML);
    // A long selection takes seconds to render: the window keeps answering meanwhile.
    onWorker<Formatted>([text = *selection, document = fileURL(),
                            stores = m_services.stores]() mutable { return formatted(text, document, stores); },
        [this](const Formatted& made) {
            // The clipboard is touched only here, back on the main thread. It keeps its earlier
            // contents until the rendering is done, and also when that fails.
            put(made, *QGuiApplication::clipboard());
            reportLeftOut(made.left);
        });
}

QStringList ExportActions::putFormatted(
    const QString& text, const QUrl& document, ExportStores& stores, QClipboard& clipboard)
{
    // The two steps of copyAsHTML() without a worker: handOff() needs the clipboard filled when
    // this returns.
    const Formatted made = formatted(text, document, stores);
    put(made, clipboard);
    return made.left;
}

ExportActions::Formatted ExportActions::formatted(const QString& text, const QUrl& document, ExportStores& stores)
{
    Formatted made;
    made.html = DocumentExport::pasteableHTML(text, document, stores, &made.left);
    // Made from the HTML and not from the Markdown, so both forms carry the same rendering. It may
    // have no value, and the copy then goes without it.
    made.rtf = RichText::rtf(made.html);
    return made;
}

void ExportActions::put(const Formatted& formatted, QClipboard& clipboard)
{
    auto* data = new QMimeData;
    data->setHtml(formatted.html);
    if (formatted.rtf) {
        // Offered under both MIME names in use for RTF, since programs differ in which one they
        // look for.
        data->setData(QStringLiteral("text/rtf"), *formatted.rtf);
        data->setData(QStringLiteral("application/rtf"), *formatted.rtf);
    }
    // Pasted into a plain-text field, the HTML source arrives.
    data->setText(formatted.html);
    clipboard.setMimeData(data);
}

void ExportActions::exportToGoogleDocs()
{
    sendToGoogleDocs(text(), QStringLiteral("this document"));
}

void ExportActions::copyToGoogleDocs()
{
    // A bare caret means the whole document here, not a beep, and the words passed along let the
    // alert say which of the two will be copied.
    if (const std::optional<QString> selection = selectedMarkdown(text(), selectedRanges()))
        sendToGoogleDocs(*selection, QStringLiteral("the selection"));
    else
        sendToGoogleDocs(text(), QStringLiteral("this document"));
}

void ExportActions::sendToGoogleDocs(const QString& text, const QString& what)
{
    if (m_services.defaults.boolForKey(explainedKey)) {
        handOff(text);
        return;
    }
    Alerts* alerts = Alerts::shared();
    // The writer has not yet been told to paste, so without alerts nothing is copied and no
    // browser opens.
    if (!alerts)
        return;
    QPointer<ExportActions> guard(this);
    alerts->askWithSuppression(QStringLiteral("Press Ctrl+V in the new Google Doc"),
        QStringLiteral("Brellonwick will copy ") + what
            + QStringLiteral(" and open a new, empty Google Doc in your browser. Paste it in there."),
        {QStringLiteral("Copy and Open Google Docs"), QStringLiteral("Cancel")},
        QStringLiteral("Do not show this message again"), WindowToken{&m_window},
        [guard, text](int button, bool suppress) {
            // Button 0 is the first title, "Copy and Open Google Docs". Cancelling returns before
            // the suppression is stored, so a ticked box counts only together with going ahead.
            // The window may also have closed while the question stood.
            if (!guard || button != 0)
                return;
            if (suppress)
                guard->m_services.defaults.setBool(true, explainedKey);
            guard->handOff(text);
        });
}

void ExportActions::handOff(const QString& text)
{
    m_services.count(UsageFeature::exportGoogleDocs);
    // The clipboard is filled before the browser opens, because the new document is empty and the
    // writer's next step is to paste.
    reportLeftOut(putFormatted(text, fileURL(), m_services.stores, *QGuiApplication::clipboard()));
    if (m_services.openUrl)
        m_services.openUrl(newOnlineDocument);
}

void ExportActions::printDocument()
{
    m_services.count(UsageFeature::print);
    // Shared because dialog->open() returns at once: the dialog keeps only a plain pointer, and
    // the copy in the lambda below keeps the printer alive until the dialog is deleted.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    // Applied before the dialog is made, so that it opens with the remembered setup.
    PrintSetup::shared().applyTo(*printer);
    auto* dialog = new QPrintDialog(printer.get(), &m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's dialog offers ~/print.pdf for printing to a file. Setting the printer's file name
    // instead would switch it from the writer's printer to the file, so only the field changes.
    if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(proposedPdfPath());
    connect(dialog, &QDialog::accepted, this, [this, printer] {
        // Remembered before printing, so the choices are kept even when the job fails.
        PrintSetup::shared().remember(*printer);
        printOn(*printer);
    });
    dialog->open();
}

void ExportActions::printOn(QPrinter& printer)
{
    const QString jobTitle = documentName();
    bool printed = false;
    if (isScreenplay()) {
        // ScreenplayPrinting::paint() is given no title, so the job is named here;
        // DocumentPrinting::paint() sets the name itself.
        printer.setDocName(jobTitle);
        printed = ScreenplayPrinting::paint(text(), printer);
    } else {
        printed = DocumentPrinting::paint(text(), jobTitle, fileURL(), printer, m_services.paper);
    }
    if (!printed)
        say(QStringLiteral("“%1” could not be printed.").arg(jobTitle),
            QStringLiteral("The printer could not start or stopped with an error."));
}

void ExportActions::addToContextMenu(QMenu& menu)
{
    if (isScreenplay())
        return;
    // The two plain copies need a selection and are greyed out without one. The Google Docs item
    // stays enabled, as it falls back to the whole document.
    const bool selected = selectedMarkdown(text(), selectedRanges()).has_value();
    QAction* plain = copyItem(menu, QStringLiteral("Copy as Plain Text"), *this, &ExportActions::copyAsPlainText);
    QAction* html = copyItem(menu, QStringLiteral("Copy as HTML"), *this, &ExportActions::copyAsHTML);
    plain->setEnabled(selected);
    html->setEnabled(selected);
    QAction* online = copyItem(menu, QStringLiteral("Copy to Google Docs…"), *this, &ExportActions::copyToGoogleDocs);

    // The new items are not among these yet, so the search meets only what the menu already held.
    const QList<QAction*> items = menu.actions();
    QAction* before = nullptr;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isCopyItem(items[i])) {
            // In a menu of Cut, Copy, Paste the match is at 1 and the new items go before Paste.
            // When Copy is last, value() gives null, as when there is no Copy at all, and
            // insertActions() then appends them.
            before = items.value(i + 1);
            break;
        }
    }
    menu.insertActions(before, {plain, html, online});
}

} // namespace bw
