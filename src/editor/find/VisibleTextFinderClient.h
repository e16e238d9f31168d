#pragma once

#include "editor/find/VisibleText.h"

#include <QPointer>

#include <vector>

namespace bw {

struct HiddenMarkdown;
class MarkdownTextView;

// What the find bar searches and changes, in positions of the visible text: the text view's
// text with its hidden markup left out. Every range is mapped to the view's real text on the way
// in and out, and every replacement goes through the view's change path as an undoable change.
class VisibleTextFinderClient {
public:
    explicit VisibleTextFinderClient(MarkdownTextView* view);

    // Built from the view client's map of hidden markup, or from the raw text while there is no
    // map (a long text still being styled), and kept until dropped: positions found in it stay
    // true to it.
    const VisibleText& visibleText();
    // The view's text changed, or the kept text is outdated: it is built afresh when next asked for.
    void dropCache() { m_isCached = false; }
    // Whether the kept text is the raw one while the view now has its map: what was found in it
    // is to be found again in the text the writer sees.
    bool isOutdated() const;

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
    bool m_isMapped = false;

    const HiddenMarkdown* currentMap() const;
};

} // namespace bw
