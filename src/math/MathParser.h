#pragma once

#include "MathAtom.h"

#include <QString>

namespace bw::math {

// LaTeX math source to a list of atoms. Unknown commands, missing arguments and unbalanced
// groups fail with a message naming the problem.
namespace MathParser {

struct Result {
    MathList list;
    QString error; // empty on success
};

Result parse(const QString& latex);

} // namespace MathParser
} // namespace bw::math
