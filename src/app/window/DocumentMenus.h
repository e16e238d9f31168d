#pragma once

#include "app/window/ShellCommands.h"
#include "shell/MainMenu.h"

#include <QObject>

class QMenu;

namespace bw {

class AppDocument;
class AppDocumentController;
class DocumentWindow;

// The menus of one document window (Linux has no global menu bar): File, Edit (with its Find
// items), Format, View and Help. The document's own items act on the window's document and
// editor; the rest run the application's commands.
class DocumentMenus final : public QObject, public MainMenu {
    Q_OBJECT

public:
    DocumentMenus(DocumentWindow& window, AppDocument& document, AppDocumentController& controller,
        const ShellCommands& commands);

    QAction* fileMenuItem(const QString& objectName) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFileMenu(const ShellCommands& commands);
    void addEditMenu(const ShellCommands& commands);
    void addFindItems(QMenu& edit);
    void addViewMenu();
    void addHelpMenu(const ShellCommands& commands);
    // F10 opens the menu bar at its first menu, as on every Linux desktop.
    void addMenuBarKey();
    // Qt's Escape leaves the menu bar holding the keyboard, where every letter opens a menu or runs
    // an item: a menu closed with Escape gives the keys back to the text instead.
    void closeMenusToTheText();
    void fillOpenRecent(QMenu& menu);

    DocumentWindow& m_window;
    AppDocument& m_document;
    AppDocumentController& m_controller;
    QMenu* m_file = nullptr;
};

} // namespace bw
