#pragma once

#include "text/PositionedList.h"
#include "text/ProposedChange.h"

#include <QString>

#include <optional>
#include <vector>

namespace bw {

class MarkdownDocument;

// What the window's editor controller reaches the editor through. The editor's coordinator is the
// only one; the controller holds it weakly.
class EditorCommandHost {
public:
    // What the controller reads of the editor's text view.
    struct TextView {
        QString string;
        TextRange selectedRange;
    };

    virtual ~EditorCommandHost() = default;

    // None once the view is gone.
    virtual std::optional<TextView> textView() const = 0;
    // The parsed document of the view's text, kept current after every edit.
    virtual const MarkdownDocument& document() const = 0;
    // The code blocks and code spans the last styling found, in text order.
    virtual const PositionedRanges& codeRanges() const = 0;
    // Commits what an input method is composing, or drops it when the method sends nothing.
    virtual void endComposition() = 0;
    // One undoable change, after which the host refreshes the controller; an edit that no longer
    // fits the text is refused with a beep.
    virtual void applyCommand(const ProposedChange& edit) = 0;
    // Ends the marker's style for the typing at the caret without changing the text, where that
    // takes no command: a pending typing style that holds the marker forgets it, and a caret at
    // the end of a span whose closing markers run together moves past them. Answers whether it did.
    virtual bool endTypingStyle(const QString& marker) = 0;
    virtual bool hasHeadings() const = 0;
    virtual void editComment() = 0;
    virtual void editLink() = 0;
    virtual void insertMedia() = 0;
    virtual void showOutline() = 0;
    virtual void showFindInterface() = 0;
};

} // namespace bw
