#pragma once

#include "MathRequest.h"
#include "MathResult.h"

#include <QString>

namespace bw::math {

// LaTeX math to a drawable formula in Latin Modern Math. Safe to call from any number of
// threads at once.
namespace MathTypesetter {

MathResult typeset(const QString& latex, const MathRequest& request);

} // namespace MathTypesetter
} // namespace bw::math
