/*
 * Carries text out of the view and takes drops into it, either as an image, as plain text or as a
 * move of the view's own selection. A drag that starts here stays inside startDrag() until it
 * ends, and a drop into the same view runs dropEvent() in the meantime. The two share
 * m_droppedHere, which decides who removes the dragged text.
 */
#include "editor/view/TextViewDrops.h"

#include "editor/media/ClipboardMedia.h"
#include "editor/view/MarkdownTextView.h"
#include "editor/view/TextViewClipboard.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

namespace bw {

namespace {

bool hasLocalFiles(const QMimeData& data)
{
    const QList<QUrl> urls = data.urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

TextViewDrops::TextViewDrops(MarkdownTextView& view, TextViewClipboard& clipboard)
    : m_view(view)
    , m_clipboard(clipboard)
{
}

void TextViewDrops::startDrag()
{
    const TextRange range = m_view.selectedRange();
    auto* drag = new QDrag(&m_view);
    drag->setMimeData(m_clipboard.selectionMimeData().release());
    // Cleared before exec(), which returns only when the drag is over. The text may have changed
    // by then, so the range is deleted below only if it still holds what was dragged.
    m_droppedHere = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // Moved to another window: the text leaves this one. A move within the view made its own change.
    if (action == Qt::MoveAction && !m_droppedHere
        && m_view.text().mid(range.location, range.length) == drag->mimeData()->text())
        m_view.applyChange({{range, QString()}}, EditKind::deletion, {range.location, 0});
    drag->deleteLater();
}

bool TextViewDrops::dragMove(TextRange range, qsizetype position)
{
    const QString& text = m_view.text();
    range = range.clampedTo(text.size());
    // A position inside the range or at either edge would leave the text as it is, so nothing is
    // applied.
    if (range.isEmpty() || (position >= range.location && position <= range.max()))
        return false;
    const QString moved = text.mid(range.location, range.length);
    std::vector<TextReplacement> replacements;
    qsizetype start = 0;
    // Both replacements count in the text before the move and stand in text order. In "abcdef",
    // moving {3, 2} to 1 gives "adebcf" with {1, 2} selected; moving {1, 2} to 5 gives "adebcf"
    // too, but the start is 5 - 2 = 3, as the removal shifts the target left.
    if (position < range.location) {
        replacements = {{{position, 0}, moved}, {range, QString()}};
        start = position;
    } else {
        replacements = {{range, QString()}, {{position, 0}, moved}};
        start = position - range.length;
    }
    return m_view.applyChange(replacements, EditKind::dragMove, {start, moved.size()});
}

bool TextViewDrops::acceptsDrop(const QMimeData& data) const
{
    const bool hasText = !ClipboardMedia::plainText(data).isEmpty();
    if (m_clipboard.isPasteBlocked())
        return hasText && !hasLocalFiles(data);
    return hasLocalFiles(data) || hasText || data.hasImage() || data.hasFormat(QStringLiteral("image/png"))
        || data.hasFormat(QStringLiteral("image/gif"));
}

void TextViewDrops::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void TextViewDrops::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrop(*event->mimeData())) {
        m_view.setDropCaret(std::nullopt);
        event->ignore();
        return;
    }
    m_view.setDropCaret(m_view.clickedPosition(event->position()));
    event->acceptProposedAction();
}

void TextViewDrops::dropEvent(QDropEvent* event)
{
    m_view.setDropCaret(std::nullopt);
    const QMimeData& data = *event->mimeData();
    const qsizetype position = m_view.clickedPosition(event->position());
    // The image goes first. True also covers a refused image the user was already told about, so
    // the drop ends here and its text is not inserted as well.
    if (!m_clipboard.isPasteBlocked() && m_clipboard.insertImage(data, position)) {
        event->acceptProposedAction();
        return;
    }
    // Only plain text ever enters: no file while paste is blocked, no rich text, no attachment.
    const QString dropped = ClipboardMedia::plainText(data);
    if ((m_clipboard.isPasteBlocked() && hasLocalFiles(data)) || dropped.isEmpty()) {
        m_view.beep();
        event->ignore();
        return;
    }
    const bool fromHere = event->source() == &m_view;
    // Tells the waiting startDrag() that the text landed here, so that it does not delete the
    // range after dragMove() has moved it.
    if (fromHere)
        m_droppedHere = true;
    if (fromHere && !(event->modifiers() & Qt::ControlModifier)) {
        if (!dragMove(m_view.selectedRange(), position))
            m_view.beep();
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    m_clipboard.insertPlain(dropped, {position, 0}, EditKind::drop);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

} // namespace bw
