/*
 * Answers questions about the text view and passes edits on, reading everything live from the
 * coordinator. Without a view, the text and selection come back empty and the optional answers
 * hold nothing. Edits go through the command host, so they take the same path as the window's
 * commands.
 */
#include "editor/coordinator/CoordinatorSurface.h"

#include "document/markdown/MarkdownDocument.h"
#include "editor/coordinator/CommandHost.h"
#include "editor/coordinator/EditorCoordinator.h"
#include "editor/view/MarkdownTextView.h"
#include "engine/DocumentEngine.h"
#include "layout/TextLayout.h"

namespace bw {

CoordinatorSurface::CoordinatorSurface(EditorCoordinator& coordinator)
    : m_coordinator(coordinator)
{
}

bool CoordinatorSurface::hasView() const
{
    return m_coordinator.view() != nullptr;
}

QString CoordinatorSurface::text() const
{
    return hasView() ? m_coordinator.view()->text() : QString();
}

TextRange CoordinatorSurface::selection() const
{
    return hasView() ? m_coordinator.view()->selectedRange() : TextRange{};
}

void CoordinatorSurface::setSelection(TextRange selection)
{
    // The range is cut to the current text, since a caller may hold one from before the text got
    // shorter.
    if (MarkdownTextView* view = m_coordinator.view())
        view->setSelectedRange(selection.clampedTo(view->text().size()));
}

void CoordinatorSurface::apply(const ProposedChange& edit)
{
    m_coordinator.commands().applyCommand(edit);
}

std::optional<QRect> CoordinatorSurface::globalRect(TextRange range) const
{
    MarkdownTextView* view = m_coordinator.view();
    if (!view)
        return std::nullopt;
    const TextLayout& layout = view->canvas().layout();
    const TextRange clamped = range.clampedTo(view->text().size());
    // An empty range has no box of its own, so the caret's is used.
    QRectF rect = clamped.isEmpty() ? layout.caretRect(clamped.location) : layout.boundingRect(clamped);
    if (rect.isNull())
        return std::nullopt;
    // The layout's coordinates start at the text container, so its origin is added before
    // converting to the viewport and then to the screen.
    rect = view->viewportRect(rect.translated(view->textContainerOrigin()));
    // A caret 0.4 wide would round to width 0 in toSize(); raising it to 1 first keeps the
    // rectangle from being empty.
    rect.setWidth(std::max<qreal>(rect.width(), 1));
    return QRect(view->viewport()->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
}

QWidget* CoordinatorSurface::widget() const
{
    return m_coordinator.view();
}

std::optional<QString> CoordinatorSurface::linkAt(qsizetype index) const
{
    MarkdownTextView* view = m_coordinator.view();
    // An index must name a character: in a text of five, 0 to 4 pass and 5, the caret position at
    // the end, does not.
    if (!view || index < 0 || index >= view->text().size())
        return std::nullopt;
    return view->engine().text().attributesAt(index).link;
}

bool CoordinatorSurface::isScreenplay() const
{
    return m_coordinator.engine().document().screenplay().has_value();
}

void CoordinatorSurface::beep()
{
    m_coordinator.refuse();
}

} // namespace bw
