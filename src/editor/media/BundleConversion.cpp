/*
 * Turns a document that cannot hold media into a TextBundle copy, and builds the links used when
 * media stay outside. The question leads either to a save panel or straight to the conversion,
 * which moves any old item aside, writes the copy, opens it, and only then deletes the old item.
 * If opening fails, the copy goes and the old item returns. Alerts and panels answer later through
 * callbacks, so the request is copied into each and its window tested again before use.
 */
#include "editor/media/BundleConversion.h"

#include "document/files/TextBundleWriter.h"
#include "editor/view/MarkdownTextView.h"
#include "platform/FileError.h"
#include "platform/StagingNames.h"
#include "shell/Alerts.h"
#include "shell/DocumentController.h"
#include "shell/SavePanel.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>

#include <cerrno>
#include <cstdio>

namespace bw::BundleConversion {

namespace {

// The nearest part of the path that exists: a file to be linked may sit below a folder that does
// not yet, and the storage and link lookups need something real to look at.
QString existingAncestor(QString path)
{
    // The root is its own parent, so without the second test a root that cannot be found would
    // loop for ever.
    while (!QFileInfo::exists(path) && path != QDir::rootPath())
        path = QFileInfo(path).absolutePath();
    return path;
}

// The path made absolute and clean, with symbolic links resolved in the part that exists.
QString resolved(const QString& path)
{
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const QString existing = existingAncestor(clean);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return clean;
    // The part that does not exist yet is put back behind the resolved one: if /link points to
    // /data, then /link/new/a.png becomes /data/new/a.png.
    return QDir::cleanPath(canonical + clean.mid(existing.size()));
}

QStringList components(const QString& path)
{
    // The root is a part of its own, so two absolute paths share at least one part: "/a/b" gives
    // "/", "a" and "b".
    QStringList parts{QStringLiteral("/")};
    parts += path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts;
}

void removeCopy(const QString& target)
{
    QDir(target).removeRecursively();
}

bool renamed(const QString& from, const QString& to)
{
    // Moves a folder or a file alike, and a symbolic link as the link itself rather than what it
    // points to.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What stands at the target, which the writer agreed to replace, waits aside until the copy has
// opened: a failed conversion puts it back and removes only what it wrote itself. Answers where it
// went, empty when nothing stood there.
QString moveAside(const QString& target)
{
    const QFileInfo item(target);
    // A link whose target is gone does not exist for Qt but still occupies the name, hence the
    // second test.
    if (!item.exists() && !item.isSymLink())
        return {};
    // The name is asked for in the target's own folder, because a rename cannot cross file
    // systems.
    const QString aside = StagingNames::next(item.absolutePath(), QStringLiteral("replaced"));
    if (!renamed(target, aside))
        throw FileError(FileError::Code::fileWriteUnknown, QStringLiteral("Cannot move the old item aside: ") + target,
            errno, target);
    return aside;
}

void putBack(const QString& aside, const QString& target)
{
    if (!aside.isEmpty())
        renamed(aside, target);
}

void removeReplaced(const QString& aside)
{
    if (aside.isEmpty())
        return;
    const QFileInfo item(aside);
    // A link to a folder is removed as a file; going through it would delete the contents of the
    // folder it points to.
    if (item.isDir() && !item.isSymLink())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
}

void placeCaret(WindowToken window, qsizetype caret)
{
    MarkdownTextView* view = findTextView(qobject_cast<QWidget*>(window.window));
    if (!view)
        return;
    // The caret was worked out for the converted text, so it is held within the text the view
    // really shows.
    view->setSelectedRange({std::min<qsizetype>(view->text().size(), caret), 0});
    view->scrollRangeToVisible(view->selectedRange());
}

} // namespace

void offer(const MediaConversion& conversion, std::function<void()> keep)
{
    // Without alerts there is no way to ask, so nothing happens and keep does not run either.
    Alerts* alerts = Alerts::shared();
    if (!alerts)
        return;
    const WindowToken window{conversion.window.data()};
    if (!conversion.document) {
        alerts->ask(QStringLiteral("Save this document to add media to it."), {},
            {QStringLiteral("Save…"), QStringLiteral("Cancel")}, window, [conversion](int button) {
                if (button == 0)
                    chooseLocation(conversion);
            });
        return;
    }
    alerts->ask(QStringLiteral("This document can’t save media files inside it."), {},
        {QStringLiteral("Duplicate and bundle media files"), QStringLiteral("Keep it that way")}, window,
        [conversion, keep = std::move(keep)](int button) {
            // Buttons are numbered in the order of their labels: 0 duplicates, 1 keeps. An answer
            // with another number does neither.
            if (button == 1 && keep)
                keep();
            if (button != 0)
                return;
            const QFileInfo document(conversion.document->toLocalFile());
            // The copy goes beside the document under a free name and replaces nothing;
            // "notes.v2.md" gives the base name "notes.v2".
            convert(conversion, TextBundleWriter::freeURL(document.absolutePath(), document.completeBaseName()), false);
        });
}

void chooseLocation(const MediaConversion& conversion)
{
    // After the question's sheet has gone.
    QTimer::singleShot(0, [conversion] {
        // The window may have closed between the answer and this turn of the event loop.
        if (!conversion.window)
            return;
        auto* panel = new SavePanel(
            QStringLiteral("TextBundle (*.textbundle)"), QStringLiteral("textbundle"), conversion.window);
        panel->selectFile(QStringLiteral("Untitled"));
        panel->setWindowModality(Qt::WindowModal);
        // Only an accepted panel converts. The chosen name may already be taken, which the
        // conversion handles by moving the old item aside.
        QObject::connect(
            panel, &QDialog::accepted, panel, [conversion, panel] { convert(conversion, panel->chosenPath(), true); });
        // Not on close: opening the copy may run the event loop while the panel is still ending.
        QObject::connect(panel, &QDialog::finished, panel, &QObject::deleteLater);
        panel->open();
    });
}

void convert(const MediaConversion& conversion, const QString& target, bool replacing)
{
    // Declared outside the try so that the handler can reach it. If moving aside itself throws, it
    // is still empty and putBack leaves the target alone.
    QString aside;
    try {
        aside = moveAside(target);
        TextBundleWriter::write(target, conversion.text, {{conversion.imageName, conversion.imageData}});
    } catch (const FileError& error) {
        putBack(aside, target);
        report(QStringLiteral("The copy could not be written, so nothing was changed. ") + error.message(),
            conversion.window);
        return;
    }
    const QString openFailure = QStringLiteral("The copy could not be opened, so nothing was changed.");
    DocumentController* controller = DocumentController::shared();
    if (!controller) {
        removeCopy(target);
        putBack(aside, target);
        report(openFailure, conversion.window);
        return;
    }
    // Taken before the copy opens, while the old window still has its document and its place on
    // the screen.
    const WindowToken old{conversion.window.data()};
    const DocumentToken oldDocument = old.window ? controller->documentForWindow(old) : DocumentToken{};
    const QRect oldFrame = conversion.window ? QRect(conversion.window->pos(), conversion.window->size()) : QRect();
    const QUrl url = QUrl::fromLocalFile(target);
    controller->openDocument(url,
        [conversion, target, aside, url, replacing, oldDocument, oldFrame, openFailure](
            const std::optional<FileError>& error) {
            DocumentController* controller = DocumentController::shared();
            if (error || !controller) {
                // The copy has to go first, since the old item returns under the same name.
                removeCopy(target);
                putBack(aside, target);
                report(openFailure, conversion.window);
                return;
            }
            // From here on there is no way back: the copy is open, so the replaced item is no
            // longer needed.
            removeReplaced(aside);
            if (const auto opened = controller->windowForDocument(url)) {
                if (replacing && conversion.window)
                    controller->setWindowFrame(opened->window, oldFrame);
                placeCaret(opened->window, conversion.caret);
            }
            // The old document closes last, after the copy has opened, and only if its window had
            // a document to begin with. A duplicate leaves the original open.
            if (replacing && oldDocument && conversion.window)
                controller->closeWithoutAsking(WindowToken{conversion.window.data()});
        });
}

void report(const QString& reason, QWidget* window)
{
    // After the sheet or call that failed has ended.
    QTimer::singleShot(0, [reason, window = QPointer<QWidget>(window)] {
        if (Alerts* alerts = Alerts::shared())
            alerts->say(QStringLiteral("The media was not added"), reason, WindowToken{window.data()});
    });
}

MarkdownTextView* findTextView(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (auto* view = qobject_cast<MarkdownTextView*>(widget))
        return view;
    // A child that is no widget casts to null, which the first test of the nested call turns into
    // no result.
    for (QObject* child : widget->children())
        if (auto* found = findTextView(qobject_cast<QWidget*>(child)))
            return found;
    return nullptr;
}

QString storageRoot(const QString& path)
{
    return QStorageInfo(existingAncestor(path)).rootPath();
}

QString relativePath(const QString& target, const QString& folder, const StorageRoot& rootOf)
{
    const QString to = resolved(target);
    const QString from = resolved(folder);
    const QStringList toParts = components(to);
    const QStringList fromParts = components(from);
    qsizetype shared = 0;
    while (shared < std::min(toParts.size(), fromParts.size()) && toParts[shared] == fromParts[shared])
        ++shared;
    // One shared part is only the root, and "../" steps through the root would gain nothing over
    // an absolute path. The file systems are looked up only when more is shared.
    if (shared < 2 || rootOf(to) != rootOf(from))
        return encodedPath(to);
    QStringList link;
    // One step up for each folder part not shared: from /home/a/docs to /home/a/pics/x.png three
    // parts are shared, which gives "../pics/x.png".
    for (qsizetype i = shared; i < fromParts.size(); ++i)
        link << QStringLiteral("..");
    link += toParts.mid(shared);
    return encodedPath(link.join(QLatin1Char('/')));
}

// Slashes stay as they are, so the path keeps its parts; "a (1).png" becomes "a%20%281%29.png".
QString encodedPath(const QString& path)
{
    // The URL path characters, less the brackets a Markdown link or an address pattern ends at.
    return QString::fromUtf8(QUrl::toPercentEncoding(path, "!$&'*+,/:;=@"));
}

} // namespace bw::BundleConversion
