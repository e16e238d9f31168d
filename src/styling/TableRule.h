#pragma once

#include "text/TextRange.h"

#include <QtGlobal>

namespace bw {

// The rule drawn under a table's header.
struct TableRule {
    // The table's delimiter row.
    TextRange range;
    // The width of the laid-out table, in points.
    qreal width = 0;

    friend bool operator==(const TableRule&, const TableRule&) = default;
};

} // namespace bw
