#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace bw::Utf8 {

// The bytes as text, or nothing when they are not well-formed UTF-8: outside files are refused
// rather than read with replacement characters.
std::optional<QString> strictlyDecoded(QByteArrayView bytes);

} // namespace bw::Utf8
