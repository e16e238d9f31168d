/*
 * Mirrors the editor's state for the window and emits changed() when a compared value differs, so
 * repeated refreshes stay quiet.
 */
#include "app/EditorStatus.h"

#include "editor/EditorCommandHost.h"
#include "editor/MarkdownTextView.h"

namespace bw {

void EditorStatus::setScreenplay(bool screenplay)
{
    if (screenplay == m_isScreenplay)
        return;
    m_isScreenplay = screenplay;
    emit changed();
}

void EditorStatus::setHost(EditorCommandHost* host)
{
    // Readiness is gained with the first host and kept when the host goes.
    const bool wasReady = m_isReady;
    m_host = host;
    // The editor has its text from the moment it names itself.
    if (host)
        m_isReady = true;
    if (m_isReady != wasReady)
        emit changed();
    // A null host has no view, so this also clears the selection counts.
    refresh();
}

void EditorStatus::refresh()
{
    std::optional<DocumentStatistics> selection;
    if (const MarkdownTextView* view = m_host ? m_host->textView() : nullptr) {
        const TextRange selected = view->selectedRange();
        if (selected.length > 0)
            selection = DocumentStatistics(view->text().mid(selected.location, selected.length));
    }
    if (selection == m_selectionStatistics)
        return;
    m_selectionStatistics = selection;
    emit changed();
}

} // namespace bw
