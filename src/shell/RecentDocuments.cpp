/*
 * Lists recent documents, opens a document by URL, and clears a plain "o" shortcut from the File
 * menu's Open item, all as free functions that hold no state and look up the shared controller on
 * each call.
 */
#include "shell/RecentDocuments.h"

#include "shell/DocumentController.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QFileInfo>

namespace bw::RecentDocuments {

namespace {

// The plain "o" of the Open item, with the command key and no Shift.
bool isPlainO(const QKeySequence& shortcut)
{
    // A cleared shortcut has count 0 and stops here, before element 0 is read.
    if (shortcut.count() != 1)
        return false;
    const QKeyCombination combination = shortcut[0];
    return combination.key() == Qt::Key_O && !(combination.keyboardModifiers() & Qt::ShiftModifier);
}

} // namespace

QList<QUrl> urls()
{
    const DocumentController* controller = DocumentController::shared();
    if (!controller)
        return {};
    QList<QUrl> existing;
    for (const QUrl& url : controller->recentDocumentURLs()) {
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            existing.append(url);
    }
    return existing;
}

void open(const QUrl& url)
{
    DocumentController* controller = DocumentController::shared();
    if (!controller)
        return;
    // The callback keeps the plain controller pointer, so the controller must still exist when the
    // opening ends.
    controller->openDocument(url, [controller](const std::optional<FileError>& error) {
        if (error)
            controller->presentError(*error);
    });
}

void moveOpenShortcut(const MainMenu& mainMenu)
{
    QAction* open = mainMenu.fileMenuItem(openDocumentActionName);
    if (open && isPlainO(open->shortcut()))
        open->setShortcut(QKeySequence());
}

} // namespace bw::RecentDocuments
