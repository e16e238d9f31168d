/*
 * Wraps the editor's window factory: makes the window, gives it menus, then hands it to the window
 * list.
 */
#include "app/MenuWindowFactory.h"

#include "app/AppDocumentWindows.h"
#include "app/DocumentMenus.h"

namespace bw {

MenuWindowFactory::MenuWindowFactory(const DocumentWindow::Services& services, ShellCommands commands)
    : m_editorWindows(services)
    , m_commands(std::move(commands))
{
}

void MenuWindowFactory::attach(AppDocumentController& controller, AppDocumentWindows& windows)
{
    m_controller = &controller;
    m_windows = &windows;
}

QWidget* MenuWindowFactory::makeWindow(AppDocument& document)
{
    // The cast is unchecked and relies on EditorWindowFactory returning a DocumentWindow; attach()
    // must have set both pointers used below.
    auto* window = static_cast<DocumentWindow*>(m_editorWindows.makeWindow(document));
    new DocumentMenus(*window, document, *m_controller, m_commands);
    m_windows->adopt(window);
    return window;
}

} // namespace bw
