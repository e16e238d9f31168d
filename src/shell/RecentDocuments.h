#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace bw {

class MainMenu;

// The recently opened documents and opening a document by URL, through the installed
// DocumentController. Main thread only.
namespace RecentDocuments {

// The object name of the File menu's standard Open action.
inline const QString openDocumentActionName = QStringLiteral("openDocument");

// The controller's recent documents that still exist (a file or a package folder), most recent
// first; empty without a controller.
QList<QUrl> urls();

// Opens and displays the document; an error is presented by the application.
void open(const QUrl& url);

// Takes Ctrl+O from the File menu's Open action, so that Open Quickly can own it. An Open action
// whose shortcut was changed or already cleared is left alone.
void moveOpenShortcut(const MainMenu& mainMenu);

} // namespace RecentDocuments
} // namespace bw
