#pragma once

namespace bw {

// The link items of the text view's context menu, answered by the view's delegate when it adopts
// this.
class LinkMenuHandling {
public:
    virtual ~LinkMenuHandling() = default;

    // Moves the caret into the link under the last context menu and opens the link editor.
    virtual void editLinkFromMenu() = 0;
    // Removes the link under the last context menu; false when there was none.
    virtual bool removeLinkFromMenu() = 0;
};

} // namespace bw
