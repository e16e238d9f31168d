#pragma once

#include "app/window/DocumentWindowFactory.h"
#include "app/window/EditorWindowFactory.h"
#include "app/window/ShellCommands.h"
#include "rendering/LibavVideoStill.h"

namespace bw {

class AppDocumentController;
class AppDocumentWindows;

// The application's windows: the editor's document window with its menus and its export, copy
// and print commands, announced to the window list as it is made.
class MenuWindowFactory final : public DocumentWindowFactory {
public:
    MenuWindowFactory(const DocumentWindow::Services& services, ShellCommands commands);

    // What the windows act through; set before the first window is made.
    void attach(AppDocumentController& controller, AppDocumentWindows& windows);

    QWidget* makeWindow(AppDocument& document) override;

private:
    DocumentWindow::Services m_services;
    EditorWindowFactory m_editorWindows;
    LibavVideoStill m_videos;
    ShellCommands m_commands;
    AppDocumentController* m_controller = nullptr;
    AppDocumentWindows* m_windows = nullptr;
};

} // namespace bw
