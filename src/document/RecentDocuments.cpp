/*
 * Lists the recent documents that still exist as local files, opens one of them, and clears a
 * plain O shortcut from the File menu's open item. Listing and opening go through the shared
 * DocumentController and do nothing without one, while the shortcut change works on the menu bar
 * alone.
 */
#include "document/RecentDocuments.h"

#include "document/DocumentController.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace bw::RecentDocuments {

namespace {

// A menu title as shown, without its mnemonic marker.
QString shownTitle(QString title)
{
    // A doubled "&" stands for a real ampersand, so it is parked as a control character while the
    // single markers are removed: "&File" gives "File" and "A && B" gives "A & B".
    return title.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

QMenu* fileMenu(QMenuBar& menuBar)
{
    for (QAction* item : menuBar.actions()) {
        if (shownTitle(item->text()) == u"File")
            return item->menu();
    }
    return nullptr;
}

QAction* openAction(QMenu& menu)
{
    for (QAction* item : menu.actions()) {
        if (!item->isSeparator() && !item->menu() && item->objectName() == openDocumentActionName)
            return item;
    }
    return nullptr;
}

// The plain "o" of the Open item, with the command key and no Shift.
bool isPlainO(const QKeySequence& shortcut)
{
    // An empty shortcut has count 0, so this also guards the access to the first combination
    // below.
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
    controller->openDocument(url, [controller](const std::optional<FileError>& error) {
        if (error)
            controller->presentError(*error);
    });
}

void moveOpenShortcut(QMenuBar* mainMenu)
{
    if (!mainMenu)
        return;
    QMenu* menu = fileMenu(*mainMenu);
    if (!menu)
        return;
    QAction* open = openAction(*menu);
    // Once cleared, the shortcut no longer passes isPlainO, so calling this again changes nothing.
    if (open && isPlainO(open->shortcut()))
        open->setShortcut(QKeySequence());
}

} // namespace bw::RecentDocuments
