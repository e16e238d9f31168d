#pragma once

#include "platform/TextRange.h"

#include <QString>

namespace bw::MarkdownCommands {

// One change of the Markdown source proposed by a command, applied by the editor as a single
// undoable replacement.
struct Edit {
    // The text to replace; an empty range inserts.
    TextRange range;
    QString replacement;
    // The selection after the replacement, in positions of the changed text.
    TextRange selection;

    friend bool operator==(const Edit&, const Edit&) = default;
};

} // namespace bw::MarkdownCommands
