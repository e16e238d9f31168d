#pragma once

#include <QString>

namespace bw {

// HTML rewritten so that Qt's HTML reader takes time linear in it, with the same text, order and
// list numbers. The reader marks every item of a list changed each time it adds one, and compares
// formats that differ only in their anchor names one by one: a list of thousands of items or
// thousands of ids take quadratic time.
namespace HtmlForQt {

// Lists longer than this are read as runs of lists of at most this many items.
inline constexpr int longestList = 32;

// The HTML without element ids and anchor names, and with each list cut into runs of at most
// longestList items. An item of an ordered list that Qt would number wrongly (the first of a
// later run, or of a list with a start) carries its number as its block's user state, which
// RtfWriter reads as the number its list starts at.
QString prepared(const QString& html);

} // namespace HtmlForQt
} // namespace bw
