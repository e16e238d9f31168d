#pragma once

#include <QJsonValue>

#include <optional>

namespace bw {

// A JSON number that holds a whole value a double represents exactly, or nothing.
std::optional<qint64> jsonInteger(const QJsonValue& value);

} // namespace bw
