#pragma once

#include "editor/input/EditCommand.h"
#include "engine/EditKind.h"
#include "text/ProposedChange.h"
#include "text/TextRange.h"

#include <QString>

#include <vector>

namespace bw {

// What the editor's coordinator answers for the text view. Without a delegate the view allows
// every change and handles every command itself.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;

    // Asked once for a whole change, before any character moves.
    virtual bool shouldChange(const std::vector<TextReplacement>& replacements, EditKind kind) = 0;
    virtual void didChangeText() = 0;
    // The selection the view takes instead of the proposed one.
    virtual TextRange willChangeSelection(TextRange old, TextRange proposed) = 0;
    virtual void didChangeSelection() = 0;
    // True when the delegate handled the command; otherwise the view does its own action.
    virtual bool doCommand(EditCommand command) = 0;
};

} // namespace bw
