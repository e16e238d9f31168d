#pragma once

#include "platform/TextRange.h"

#include <QString>

namespace bw::ListInputHandler {

// One change proposed by an input handler (or a callout fold), applied by the editor as one
// undoable change, after which the caret goes to `selection`.
struct Edit {
    TextRange range;
    QString replacement;
    qsizetype selection = 0;

    friend bool operator==(const Edit&, const Edit&) = default;
};

} // namespace bw::ListInputHandler
