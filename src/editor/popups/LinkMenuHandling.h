#pragma once

#include <QtGlobal>

namespace bw {

// What the text view's link menu items reach. Each item carries the character index its menu was
// opened at, so nothing of one menu outlives it.
class LinkMenuHandling {
public:
    virtual ~LinkMenuHandling() = default;

    // Edits the link at the index (the selection when the index lies in it).
    virtual void editLinkFromMenu(qsizetype index) = 0;
    // Removes the link at the index; false when there is none (the view then beeps).
    virtual bool removeLinkFromMenu(qsizetype index) = 0;
};

} // namespace bw
