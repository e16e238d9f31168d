#pragma once

#include "text/TextRange.h"

#include <QString>

namespace bw::MarkdownCommands {

// One inline link of the text.
struct LinkSpan {
    // From "[" through ")".
    TextRange full;
    // Between the brackets.
    TextRange words;
    // Without enclosing angle brackets.
    QString address;
    // As written, with its leading white space and quotes; empty without a title.
    QString title;

    friend bool operator==(const LinkSpan&, const LinkSpan&) = default;
};

} // namespace bw::MarkdownCommands
