#pragma once

#include "app/DocumentWindowFactory.h"
#include "app/EditorWindowFactory.h"
#include "app/ShellCommands.h"

namespace bw {

class AppDocumentController;
class AppDocumentWindows;

// The application's windows: the editor's document window with its menus, announced to the
// window list as it is made.
class MenuWindowFactory final : public DocumentWindowFactory {
public:
    MenuWindowFactory(const DocumentWindow::Services& services, ShellCommands commands);

    // What the windows act through; set before the first window is made.
    void attach(AppDocumentController& controller, AppDocumentWindows& windows);

    QWidget* makeWindow(AppDocument& document) override;

private:
    EditorWindowFactory m_editorWindows;
    ShellCommands m_commands;
    AppDocumentController* m_controller = nullptr;
    AppDocumentWindows* m_windows = nullptr;
};

} // namespace bw
