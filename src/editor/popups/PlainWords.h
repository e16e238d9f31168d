#pragma once

#include <QString>

namespace bw {

// A short piece of Markdown as the words a bubble shows: prepared and rendered as plain text,
// trimmed; the piece itself when that leaves nothing.
namespace PlainWords {

QString of(const QString& markdown);

} // namespace PlainWords
} // namespace bw
