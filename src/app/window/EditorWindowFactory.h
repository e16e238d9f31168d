#pragma once

#include "app/window/DocumentWindow.h"
#include "app/window/DocumentWindowFactory.h"

namespace bw {

// The application's windows: a DocumentWindow with the editor for each document.
class EditorWindowFactory final : public DocumentWindowFactory {
public:
    explicit EditorWindowFactory(const DocumentWindow::Services& services)
        : m_services(services)
    {
    }

    QWidget* makeWindow(AppDocument& document) override;

private:
    DocumentWindow::Services m_services;
};

} // namespace bw
