#pragma once

#include "editor/find/VisibleText.h"

#include <QPointer>

#include <vector>

namespace bw {

class MarkdownTextView;

// What the find bar searches and changes, in positions of the visible text: the text view's
// text with its hidden markup left out. Every range is mapped to the view's real text on the way
// in and out, and every replacement goes through the view's change path as an undoable change.
class VisibleTextFinderClient {
public:
    explicit VisibleTextFinderClient(MarkdownTextView* view);

    // Built from the view client's map of hidden markup and kept until the text changes; the
    // raw text, not kept, while there is no map.
    const VisibleText& visibleText();
    // The view's text changed: the cached visible text is stale.
    void dropCache() { m_isCached = false; }

    bool isEditable() const;
    TextRange firstSelectedRange();
    void setSelectedRange(TextRange displayed);
    void scrollRangeToVisible(TextRange displayed);
    // One undoable change; false when the view refused it or is not editable.
    bool replaceCharacters(TextRange displayed, const QString& replacement);
    // Every range at once, as one change (one undo step and one restyle); ranges ascending and apart.
    bool replaceAll(const std::vector<TextRange>& displayed, const QString& replacement);

private:
    QPointer<MarkdownTextView> m_view;
    // Rebuilt in place after each change.
    VisibleText m_visible;
    bool m_isCached = false;
};

} // namespace bw
