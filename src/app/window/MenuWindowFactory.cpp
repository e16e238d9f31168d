/*
 * Builds a document window in steps: the inner factory makes the bare editor window, then export
 * actions, a context menu hook and menus are added to it, and the window list adopts the result.
 * The controller and window list come in through attach(), which has to run first, since
 * makeWindow() dereferences both pointers unchecked.
 */
#include "app/window/MenuWindowFactory.h"

#include "analytics/UsageData.h"
#include "app/documents/AppDocumentController.h"
#include "app/documents/AppDocumentWindows.h"
#include "app/export/CanvasPaperView.h"
#include "app/export/ExportActions.h"
#include "app/window/DocumentMenus.h"
#include "editor/view/MarkdownEditorView.h"
#include "editor/view/MarkdownTextView.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "platform/UserDefaults.h"

#include <QDesktopServices>

namespace bw {

MenuWindowFactory::MenuWindowFactory(const DocumentWindow::Services& services, ShellCommands commands)
    : m_services(services)
    , m_editorWindows(services)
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
    // The cast holds only while EditorWindowFactory returns a DocumentWindow behind its QWidget
    // pointer; changing what it makes means changing this line too.
    auto* window = static_cast<DocumentWindow*>(m_editorWindows.makeWindow(document));
    const StylingContext& styling = m_services.styling;
    UsageData& usage = m_services.usage;
    auto* exports = new ExportActions(*window, document,
        ExportActions::Services{
            .documents = *m_controller,
            .count = [&usage](UsageFeature feature) { usage.count(feature); },
            .stores = {styling.pictures, styling.media, styling.math, m_videos},
            .paper = CanvasPaperView::renderer(styling, m_videos),
            .defaults = UserDefaults::standard(),
            .openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); },
        });
    // The copy items follow the editor's own items in the text's context menu.
    window->editorView().coordinator().hooks.addContextMenuItems
        = [exports](QMenu& menu) { exports->addToContextMenu(menu); };
    new DocumentMenus(*window, document, *m_controller, m_commands);
    // Adoption comes last, so the list receives a window whose export hook and menus are already
    // set up.
    m_windows->adopt(window);
    return window;
}

} // namespace bw
