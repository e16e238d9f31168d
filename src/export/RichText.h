#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace bw {

// Rich text for the clipboard, made from pasteable HTML.
namespace RichText {

// The HTML read as formatted text and written as RTF; nothing when it gives no text. Reads no
// file and nothing from the network: only pictures inlined as data: URLs come along.
std::optional<QByteArray> rtf(const QString& html);

} // namespace RichText
} // namespace bw
