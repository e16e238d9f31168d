/*
 * Accepts only whole numbers up to 2^53 in size, since beyond that doubles skip integers; NaN
 * fails too.
 */
#include "analytics/JsonInteger.h"

#include <cmath>

namespace bw {

std::optional<qint64> jsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return qint64(number);
}

} // namespace bw
