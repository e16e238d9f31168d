#pragma once

#include "text/TextRange.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace bw {

class MarkdownTextView;
class TextViewClipboard;

// Drags out of the text view and drops into it. A drop takes what a paste would take; a drag of
// the selection dropped back into the view moves the text.
class TextViewDrops {
public:
    TextViewDrops(MarkdownTextView& view, TextViewClipboard& clipboard);

    // Drags the selection, carrying what a copy would; moved to another window, it leaves the text.
    void startDrag();
    // Moves the range's text to the position (in the text before the move): one change.
    bool dragMove(TextRange range, qsizetype position);

    void dragEnterEvent(QDragEnterEvent* event);
    void dragMoveEvent(QDragMoveEvent* event);
    void dropEvent(QDropEvent* event);

private:
    bool acceptsDrop(const QMimeData& data) const;

    MarkdownTextView& m_view;
    TextViewClipboard& m_clipboard;
    bool m_droppedHere = false;
};

} // namespace bw
