#pragma once

#include "document/DocumentStatistics.h"
#include "editor/EditorControllerLink.h"

#include <QObject>

#include <optional>

namespace bw {

class EditorCommandHost;

// The window's side of its editor: whether the editor has loaded, the counts of the selection and
// whether the document shows a screenplay, refreshed by the editor after every edit and caret move
// and announced to the toolbar and status line when they change.
class EditorStatus final : public QObject, public EditorControllerLink {
    Q_OBJECT

public:
    using QObject::QObject;

    // The editor, held weakly; none before it loads and after it goes.
    EditorCommandHost* host() const { return m_host; }
    bool isReady() const { return m_isReady; }
    // Present while text is selected.
    const std::optional<DocumentStatistics>& selectionStatistics() const { return m_selectionStatistics; }
    bool isScreenplay() const { return m_isScreenplay; }
    void setScreenplay(bool screenplay);

    void setHost(EditorCommandHost* host) override;
    void refresh() override;

signals:
    void changed();

private:
    EditorCommandHost* m_host = nullptr;
    bool m_isReady = false;
    std::optional<DocumentStatistics> m_selectionStatistics;
    bool m_isScreenplay = false;
};

} // namespace bw
