#pragma once

#include "MathBox.h"

#include <QString>

#include <optional>

namespace bw::math {

// A typeset formula, or the reason there is none.
struct MathResult {
    std::optional<MathBox> formula;
    QString error; // set exactly when there is no formula

    bool ok() const { return formula.has_value(); }
};

} // namespace bw::math
