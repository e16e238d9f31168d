#pragma once

#include "editor/completion/Completions.h"
#include "text/TextRange.h"

#include <QString>

namespace bw {

// Who answers the text view's completion list: the words for the range being completed, and the
// making of the chosen word as one undoable change. The editor's coordinator installs one.
class CompletionSource {
public:
    virtual ~CompletionSource() = default;

    virtual Completions completions(TextRange partial) = 0;
    virtual void insertCompletion(TextRange partial, const QString& word) = 0;
};

} // namespace bw
