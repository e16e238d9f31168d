/*
 * Offers the recent documents in a panel, and falls back to the ordinary open panel when there is
 * nothing to list or when asked again while its own panel is showing.
 */
#include "app/welcome/OpenQuickly.h"

#include "analytics/UsageData.h"
#include "app/documents/DocumentWindows.h"
#include "app/welcome/OpenQuicklyPanel.h"
#include "shell/RecentDocuments.h"

#include <QApplication>

namespace bw {

OpenQuickly::OpenQuickly(DocumentWindows& windows, UsageData& usage, QObject* parent)
    : QObject(parent)
    , m_windows(windows)
    , m_usage(usage)
{
}

OpenQuickly::~OpenQuickly()
{
    delete m_panel;
}

void OpenQuickly::show()
{
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        m_windows.runOpenPanel();
        return;
    }
    QList<QUrl> candidates = RecentDocuments::urls();
    if (const std::optional<QUrl> current = m_windows.currentDocumentURL()) {
        // Both sides are normalized, so "/a/b/../c.md" and "/a/c.md" count as the same document.
        const QUrl standardized = current->adjusted(QUrl::NormalizePathSegments);
        candidates.removeIf(
            [&](const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments) == standardized; });
    }
    // Also reached when the current document was the only recent one.
    if (candidates.isEmpty()) {
        m_windows.runOpenPanel();
        return;
    }
    // Counted after the early returns, so only a panel really shown counts.
    m_usage.count(UsageFeature::openQuickly);
    // A closed panel is replaced rather than reused, since its list was fixed when it was made.
    delete m_panel;
    QWidget* over = QApplication::activeWindow();
    m_panel = new OpenQuicklyPanel(candidates, over);
    connect(m_panel, &OpenQuicklyPanel::browseRequested, &m_windows, &DocumentWindows::runOpenPanel);
    m_panel->present(over);
}

} // namespace bw
