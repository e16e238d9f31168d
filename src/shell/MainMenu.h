#pragma once

#include <QString>

class QAction;

namespace bw {

// The application's menus as the document layer reaches them; the shell implements it over its
// menu bar, tests over plain actions.
class MainMenu {
public:
    virtual ~MainMenu() = default;

    // The File menu's item (not a separator or a submenu) with the object name, or null.
    virtual QAction* fileMenuItem(const QString& objectName) const = 0;
};

} // namespace bw
