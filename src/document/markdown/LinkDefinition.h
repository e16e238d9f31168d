#pragma once

#include "text/TextRange.h"

#include <QString>

namespace bw {

// A link reference definition as the parser read it: what every reference with its label links to,
// wherever that reference stands in the document.
struct LinkDefinition {
    // As references are matched: case-folded, runs of white space made one space.
    QString label;
    QString destination;
    QString title;
    // The paragraph it was read from: its first line up to the line that ended it. A definition is
    // read only at the start of a paragraph, so nothing outside this range can change it.
    TextRange range;

    friend bool operator==(const LinkDefinition&, const LinkDefinition&) = default;
};

} // namespace bw
