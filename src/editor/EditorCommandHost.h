#pragma once

#include "platform/ProposedChange.h"

#include <QString>

namespace bw {

class MarkdownTextView;

// What the window's editor controller reaches the editor through. The editor's coordinator is the
// only one; the controller holds it weakly.
class EditorCommandHost {
public:
    virtual ~EditorCommandHost() = default;

    // The view whose text and selection the controller reads; none once it is gone.
    virtual MarkdownTextView* textView() const = 0;
    // One undoable change; an edit that no longer fits the text is refused with a beep.
    virtual void applyCommand(const ProposedChange& edit) = 0;
    // Forgets a pending typing style that holds the marker, and answers whether there was one.
    virtual bool dropPendingStyle(const QString& marker) = 0;
    virtual bool hasHeadings() const = 0;
    virtual void editComment() = 0;
    virtual void editLink() = 0;
    virtual void insertMedia() = 0;
    virtual void showOutline() = 0;
    virtual void showFindInterface() = 0;
};

} // namespace bw
