/*
 * Answers media insertion's questions about the text and carries out its edits by passing them to
 * the coordinator's current view. The view is looked up afresh on every call, so it may come and
 * go between calls. While there is none, text queries give empty values and edits and focus
 * requests do nothing; the document URL and assets do not depend on it.
 */
#include "editor/media/ViewMediaSurface.h"

#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "styling/MarkdownStyler.h"

namespace bw {

ViewMediaSurface::ViewMediaSurface(EditorCoordinator& coordinator, std::function<void()> beep)
    : m_coordinator(coordinator)
    , m_beep(std::move(beep))
{
}

bool ViewMediaSurface::hasTextView() const
{
    return m_coordinator.view() != nullptr;
}

QString ViewMediaSurface::text() const
{
    return hasTextView() ? m_coordinator.view()->text() : QString();
}

TextRange ViewMediaSurface::selectedRange() const
{
    return hasTextView() ? m_coordinator.view()->selectedRange() : TextRange{};
}

quint64 ViewMediaSurface::revision() const
{
    return hasTextView() ? m_coordinator.view()->engine().text().revision() : 0;
}

std::optional<std::vector<TextChange>> ViewMediaSurface::changesSince(quint64 revision) const
{
    if (!hasTextView())
        return std::nullopt;
    // Takes a number obtained earlier from revision(), from the same engine text.
    return m_coordinator.view()->engine().text().changesSince(revision);
}

void ViewMediaSurface::replace(TextRange range, const QString& replacement)
{
    // The caret ends up empty just after the new text: 5 characters put at 10 leave it at 15.
    if (MarkdownTextView* view = m_coordinator.view())
        view->applyChange({{range, replacement}}, EditKind::command, {range.location + replacement.size(), 0});
}

QWidget* ViewMediaSurface::window() const
{
    MarkdownTextView* view = m_coordinator.view();
    // A hidden view counts as having no window, so callers must expect null.
    return view && view->isVisible() ? view->window() : nullptr;
}

void ViewMediaSurface::focusTextView()
{
    if (MarkdownTextView* view = m_coordinator.view())
        view->setFocus(Qt::OtherFocusReason);
}

void ViewMediaSurface::beep()
{
    // Called unchecked, so the constructor must be given a callable function: an empty one throws.
    m_beep();
}

std::optional<QUrl> ViewMediaSurface::documentURL() const
{
    return m_coordinator.styler().documentURL;
}

std::shared_ptr<BundleAssets> ViewMediaSurface::assets() const
{
    return m_coordinator.assets();
}

} // namespace bw
